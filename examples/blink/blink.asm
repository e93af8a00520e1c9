; blink.asm: toggles an LED on port B of the XT4200 about twice a second.

        list    p=XT4200
LATB    equ     0xF8A
TRISB   equ     0xF93

        global  start

RESET   code    0x0000
        goto    start

BLINKVARS udata_acs             ; access bank: no bank selection
count   res     1
outer   res     1

PROG    code
start
        clrf    TRISB, A        ; port B drives the LEDs
        clrf    LATB, A
loop
        btg     LATB, 0, A
        call    wait, 0
        bra     loop

wait                            ; about 250 ms at 1 MIPS
        setf    outer, A
wait_outer
        setf    count, A
wait_inner
        decfsz  count, F, A
        bra     wait_inner
        decfsz  outer, F, A
        bra     wait_outer
        return  0

        end
