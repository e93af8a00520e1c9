; calc.asm: the arithmetic of the thermostat example. Both functions keep
; their locals in activation records; as they never run at the same
; time, the linker lets the two records share their bytes.

        list    p=XT1440
STATUS  equ     0x03

        extern  readings, setpoint, mul8, mul8_arg
        global  average, scale

ar_average overlay
avg_sum res     1
avg_tmp res     1

ar_scale overlay
sc_diff res     1

CALC    code
average                         ; W = mean of the four readings
        banksel readings
        movf    readings, w
        addwf   readings+1, w
        addwf   readings+2, w
        addwf   readings+3, w
        banksel avg_sum
        movwf   avg_sum
        bcf     STATUS, 0
        rrf     avg_sum, f      ; halve
        bcf     STATUS, 0
        rrf     avg_sum, w      ; and halve again
        movwf   avg_tmp
        return

scale                           ; W = (set point - W) * 3
        banksel setpoint
        subwf   setpoint, w
        banksel sc_diff
        movwf   sc_diff
        banksel mul8_arg
        movwf   mul8_arg
        movlw   3
        pagesel mul8
        call    mul8
        return

        end
