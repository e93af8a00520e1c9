; delay.asm: waits for W timer ticks (library libmath).

        list    p=XT1440
STATUS  equ     0x03

        extern  ticks
        global  delay_ms

DLYVARS udata
dly_end res     1

DELAY   code
delay_ms
        banksel dly_end
        movwf   dly_end
        banksel ticks
        clrf    ticks
dly_wait
        movf    ticks, w
        banksel dly_end
        subwf   dly_end, w
        banksel ticks
        btfss   STATUS, 2       ; until ticks = dly_end
        goto    dly_wait
        return

        end
