; main.asm: the heater controller of the thermostat example (XT1440).
; Every 100 timer ticks it averages four temperature samples, scales
; the difference to the set point and drives the heater on port B.

        list    p=XT1440
STATUS  equ     0x03
PORTB   equ     0x06

        extern  average, scale, delay_ms
        global  main, readings, setpoint

RESET   code    0x0000          ; reset vector
        pagesel main                    ; MOVLW and MOVWF PCLATH
        goto    main

.config code    0x2007          ; configuration word
        dw      0x3FFA          ; HS oscillator, no watchdog, no code protection

IDATA_MAIN idata                ; copied to data memory at start-up
readings
        db      0x12, 0x15, 0x11, 0x14
setpoint
        db      0x13

UDATA_MAIN udata
heat    res     1               ; heater level

ar_main overlay                 ; locals of main
loops   res     1               ; cycles since reset

PROG    code
main
        banksel heat
        clrf    heat
loop
        banksel loops
        incf    loops, f
        pagesel average
        call    average         ; W = mean of the samples
        pagesel scale
        call    scale           ; W = heater level
        banksel heat
        movwf   heat
        bcf     STATUS, 5       ; port B is in bank 0
        bcf     STATUS, 6
        movwf   PORTB
        movlw   d'100'
        pagesel delay_ms
        call    delay_ms
        pagesel loop
        goto    loop

        end
