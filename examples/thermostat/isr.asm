; isr.asm: the timer interrupt of the thermostat example. Every tenth
; timer overflow counts one tick in ticks, which delay_ms waits on.

        list    p=XT1440
STATUS  equ     0x03
INTCON  equ     0x0B

        global  isr, ticks

INTVEC  code    0x0004          ; interrupt vector
        goto    isr

ISRSAVE udata_shr               ; seen from every bank
w_save  res     1
s_save  res     1

ISRDATA udata
ticks   res     1

ar_isr  overlay                 ; locals of isr
prescale res    1

ISRCODE code
isr
        movwf   w_save
        swapf   STATUS, w
        movwf   s_save
        banksel prescale
        decfsz  prescale, f
        goto    isr_done
        movlw   d'10'
        movwf   prescale
        banksel ticks
        incf    ticks, f
isr_done
        bcf     INTCON, 2       ; timer overflow handled
        swapf   s_save, w
        movwf   STATUS
        swapf   w_save, f
        swapf   w_save, w
        retfie

        end
