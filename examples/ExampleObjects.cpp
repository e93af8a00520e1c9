// The bundled example, module by module.
//
// thermostat/ (XT1440: VELMO core, 14-bit words, four code pages of 0x800
// words, four data banks of 0x80 bytes): a heater controller.
//   main.asm    reset vector, main loop, initialised samples and set point;
//               main.LST is the list file the assembler writes for it
//   isr.asm     interrupt vector and a timer interrupt routine
//   calc.asm    average and scale, two functions with overlaid locals
//   mul8.asm, delay.asm, div8.asm   the members of the library libmath.lib;
//               main pulls in mul8 (through scale) and delay_ms, never div8
// blink/ (XT4200: BRANT core, byte-addressed program memory, access bank):
//   blink.asm   one module, linked with the part's generic linker script
//
// Operands that the linker fills in are 0 in the words below.
#include "ExampleObjects.h"

#include "ExampleModule.h"

namespace examples {
namespace {

// VELMO encodings (14-bit words).
namespace velmo {
// Values of the d field that fd shifts to bit 7; source lines written ", w" pass kW and ", f" pass
// kF.
constexpr uint16_t kW = 0, kF = 1;  // destination of a file-register operation
// Fixed register numbers put straight into instruction words, so lines using them carry no
// relocation.
constexpr uint16_t STATUS = 0x03, PORTB = 0x06, PCLATH = 0x0A, INTCON = 0x0B;
// Operands are ORed into the low bits; modules pass 0 wherever a relocation fills the operand, so
// movwf(0) is 0x0080 while movwf(PCLATH) is 0x008A.
constexpr uint16_t movlw(uint16_t k) { return 0x3000 | k; }
constexpr uint16_t movwf(uint16_t f) { return 0x0080 | f; }
constexpr uint16_t clrf(uint16_t f) { return 0x0180 | f; }
// Puts d at bit 7 above the register number: incf(0, kF) is 0x0A00 | 0x80 = 0x0A80, movf(0, kW) is
// 0x0800.
constexpr uint16_t fd(uint16_t opcode, uint16_t f, uint16_t d) { return opcode | d << 7 | f; }
constexpr uint16_t movf(uint16_t f, uint16_t d) { return fd(0x0800, f, d); }
constexpr uint16_t addwf(uint16_t f, uint16_t d) { return fd(0x0700, f, d); }
constexpr uint16_t subwf(uint16_t f, uint16_t d) { return fd(0x0200, f, d); }
constexpr uint16_t incf(uint16_t f, uint16_t d) { return fd(0x0A00, f, d); }
constexpr uint16_t decfsz(uint16_t f, uint16_t d) { return fd(0x0B00, f, d); }
constexpr uint16_t swapf(uint16_t f, uint16_t d) { return fd(0x0E00, f, d); }
constexpr uint16_t rrf(uint16_t f, uint16_t d) { return fd(0x0C00, f, d); }
// The bit number goes to bits 7 to 9: bcf(STATUS, 5) is 0x1000 | 0x280 | 0x03 = 0x1283.
constexpr uint16_t bcf(uint16_t f, uint16_t b) { return 0x1000 | b << 7 | f; }
constexpr uint16_t btfsc(uint16_t f, uint16_t b) { return 0x1800 | b << 7 | f; }
constexpr uint16_t btfss(uint16_t f, uint16_t b) { return 0x1C00 | b << 7 | f; }
// No operand bits set: call and goto_ get their target only through a relocation.
constexpr uint16_t call = 0x2000, goto_ = 0x2800, ret = 0x0008, retfie = 0x0009;
// What an assembler leaves for the linker to replace: BANKSEL as two bank
// bits of STATUS, PAGESEL as two page bits of PCLATH, or as MOVLW and MOVWF.
constexpr uint16_t bankLow = 0x1283, bankHigh = 0x1303;
// These equal bcf words: bcf(PCLATH, 3) is 0x118A and bcf(PCLATH, 4) is 0x120A, just as bankLow
// and bankHigh equal bcf(STATUS, 5) and bcf(STATUS, 6).
constexpr uint16_t pageLow = 0x118A, pageHigh = 0x120A;

// The lines of "banksel name" and "pagesel name".
Module& banksel(Module& m, const std::string& name) {
  // Two words with one relocation recorded on word 0, naming the symbol whose bank is wanted; the
  // listing shows "1283 120A"-style pairs, here "1283 1303".
  return m.op("        banksel " + name, {bankLow, bankHigh}, {{0, kRelocBanksel, name}});
}
Module& pagesel(Module& m, const std::string& name) {
  // Same shape as banksel, with kRelocPageselBits; the reset vector of main instead writes movlw
  // and movwf itself with kRelocPagesel on the first word.
  return m.op("        pagesel " + name, {pageLow, pageHigh}, {{0, kRelocPageselBits, name}});
}
}  // namespace velmo

// BRANT encodings (16-bit words, byte addresses).
namespace brant {
// Value of the a field at bit 8: 0 matches the ", A" of the source lines; kF is the d field at bit
// 9.
constexpr uint16_t kAccessBank = 0, kF = 1;
constexpr uint16_t LATB = 0x8A, TRISB = 0x93;  // low bytes of 0xF8A and 0xF93 in the access bank
// clrf(TRISB, kAccessBank) is 0x6A93; in btg the bit number goes to bits 9 to 11, so btg(LATB, 0,
// kAccessBank) is 0x708A.
constexpr uint16_t clrf(uint16_t f, uint16_t a) { return 0x6A00 | a << 8 | f; }
constexpr uint16_t setf(uint16_t f, uint16_t a) { return 0x6800 | a << 8 | f; }
constexpr uint16_t btg(uint16_t f, uint16_t b, uint16_t a) { return 0x7000 | b << 9 | a << 8 | f; }
// decfsz(0, kF, kAccessBank) is 0x2C00 | 0x200 = 0x2E00.
constexpr uint16_t decfsz(uint16_t f, uint16_t d, uint16_t a) {
  return 0x2C00 | d << 9 | a << 8 | f;
}
// call and goto_ are the first of two words on this target and word2 the second; the modules
// relocate each word, kRelocGoto or kRelocCall on word 0 and kRelocCall2 on word 1.
constexpr uint16_t call = 0xEC00, goto_ = 0xEF00, word2 = 0xF000, bra = 0xD000;
constexpr uint16_t ret = 0x0012;
}  // namespace brant

// Processor id, bits per program word, bytes per program address: with 2, here() counts one
// address per 16-bit stored word; with 1, code addresses count bytes.
constexpr Target kXT1440{0x1440, 14, 2};
constexpr Target kXT4200{0x4200, 8, 1};

// Symbols end up as the three externs, readings, setpoint, heat, loops, main and its ".bf", loop
// and the ".ef", so main's callee entries get indices 2, 3 and 4; readings is at 0 and setpoint at
// 4 of the idata section.
Module mainModule() {
  using namespace velmo;
  Module m("main.asm", kXT1440);
  // The externs come before any section; every other builder here needs one open.
  m.text("; main.asm: the heater controller of the thermostat example (XT1440).")
      .text("; Every 100 timer ticks it averages four temperature samples, scales")
      .text("; the difference to the set point and drives the heater on port B.")
      .text("")
      .text("        list    p=XT1440")
      .text("STATUS  equ     0x03")
      .text("PORTB   equ     0x06")
      .text("")
      .externs("        extern  average, scale, delay_ms", {"average", "scale", "delay_ms"})
      .text("        global  main, readings, setpoint")
      .text("")
      .section("RESET   code    0x0000          ; reset vector", "RESET", kCode | kAbsolute, 0)
      .op("        pagesel main                    ; MOVLW and MOVWF PCLATH",
          {movlw(0), movwf(PCLATH)}, {{0, kRelocPagesel, "main"}})
      .op("        goto    main", {goto_}, {{0, kRelocGoto, "main"}})
      .text("")
      .section(".config code    0x2007          ; configuration word", ".config",
               kCode | kAbsolute, 0x2007)
      .op("        dw      0x3FFA          ; HS oscillator, no watchdog, no code protection",
          {0x3FFA})
      .text("")
      .section("IDATA_MAIN idata                ; copied to data memory at start-up",
               "IDATA_MAIN", kIData)
      .label("readings", "readings", kExternal)
      .bytes("        db      0x12, 0x15, 0x11, 0x14", {0x12, 0x15, 0x11, 0x14})
      .label("setpoint", "setpoint", kExternal)
      .bytes("        db      0x13", {0x13})
      .text("")
      .section("UDATA_MAIN udata", "UDATA_MAIN", kUData)
      .reserve("heat    res     1               ; heater level", "heat", kStatic, 1)
      .text("")
      .section("ar_main overlay                 ; locals of main", "ar_main", kActRec)
      .reserve("loops   res     1               ; cycles since reset", "loops", kStatic, 1)
      .text("")
      .section("PROG    code", "PROG", kCode)
      .function("main", "main", kExternal,
                {.activationRecord = "ar_main", .calls = {"average", "scale", "delay_ms"}});
  // banksel and pagesel take the Module, so the chain breaks here; main is at address 0 of PROG,
  // these two words take 0 and 1, clrf takes 2 and loop lands at 3.
  banksel(m, "heat");
  m.op("        clrf    heat", {clrf(0)}, {{0, kRelocF, "heat"}});
  m.label("loop", "loop", kLabel);
  banksel(m, "loops");
  m.op("        incf    loops, f", {incf(0, kF)}, {{0, kRelocF, "loops"}});
  pagesel(m, "average");
  // The bare call opcode goes in; kRelocCall on word 0 names average, an extern of this module.
  m.op("        call    average         ; W = mean of the samples", {call},
       {{0, kRelocCall, "average"}});
  pagesel(m, "scale");
  m.op("        call    scale           ; W = heater level", {call}, {{0, kRelocCall, "scale"}});
  banksel(m, "heat");
  m.op("        movwf   heat", {movwf(0)}, {{0, kRelocF, "heat"}});
  // STATUS and PORTB are literal register numbers, so these lines pass no uses.
  m.op("        bcf     STATUS, 5       ; port B is in bank 0", {bcf(STATUS, 5)});
  m.op("        bcf     STATUS, 6", {bcf(STATUS, 6)});
  m.op("        movwf   PORTB", {movwf(PORTB)});
  // movlw(100) is 0x3000 | 0x64 = 0x3064.
  m.op("        movlw   d'100'", {movlw(100)});
  pagesel(m, "delay_ms");
  m.op("        call    delay_ms", {call}, {{0, kRelocCall, "delay_ms"}});
  pagesel(m, "loop");
  // Closes main: the ".ef" takes this goto's address and becomes the partner of main and its
  // ".bf".
  m.lastOp("        goto    loop", {goto_}, {{0, kRelocGoto, "loop"}});
  m.text("").text("        end");
  return m;
}

Module isrModule() {
  using namespace velmo;
  // The only function built with interruptKind 1, which gives isr one aux entry more than its
  // auxFcn.
  Module m("isr.asm", kXT1440);
  m.text("; isr.asm: the timer interrupt of the thermostat example. Every tenth")
      .text("; timer overflow counts one tick in ticks, which delay_ms waits on.")
      .text("")
      .text("        list    p=XT1440")
      .text("STATUS  equ     0x03")
      .text("INTCON  equ     0x0B")
      .text("")
      .text("        global  isr, ticks")
      .text("")
      .section("INTVEC  code    0x0004          ; interrupt vector", "INTVEC",
               kCode | kAbsolute, 4)
      .op("        goto    isr", {goto_}, {{0, kRelocGoto, "isr"}})
      .text("")
      .section("ISRSAVE udata_shr               ; seen from every bank", "ISRSAVE",
               kUData | kShared)
      .reserve("w_save  res     1", "w_save", kStatic, 1)
      .reserve("s_save  res     1", "s_save", kStatic, 1)
      .text("")
      .section("ISRDATA udata", "ISRDATA", kUData)
      .reserve("ticks   res     1", "ticks", kExternal, 1)
      .text("")
      .section("ar_isr  overlay                 ; locals of isr", "ar_isr", kActRec)
      .reserve("prescale res    1", "prescale", kStatic, 1)
      .text("")
      .section("ISRCODE code", "ISRCODE", kCode)
      .function("isr", "isr", kExternal, {.activationRecord = "ar_isr", .interruptKind = 1})
      .op("        movwf   w_save", {movwf(0)}, {{0, kRelocF, "w_save"}})
      .op("        swapf   STATUS, w", {swapf(STATUS, kW)})
      .op("        movwf   s_save", {movwf(0)}, {{0, kRelocF, "s_save"}});
  // Each data section counts from its own start, so w_save and s_save are 0 and 1 of ISRSAVE while
  // prescale is 0 of ar_isr.
  banksel(m, "prescale");
  m.op("        decfsz  prescale, f", {decfsz(0, kF)}, {{0, kRelocF, "prescale"}});
  // isr_done is defined further down; relocations look names up only when object() runs, so
  // forward references resolve.
  m.op("        goto    isr_done", {goto_}, {{0, kRelocGoto, "isr_done"}});
  m.op("        movlw   d'10'", {movlw(10)});
  m.op("        movwf   prescale", {movwf(0)}, {{0, kRelocF, "prescale"}});
  banksel(m, "ticks");
  m.op("        incf    ticks, f", {incf(0, kF)}, {{0, kRelocF, "ticks"}});
  m.label("isr_done", "isr_done", kLabel)
      .op("        bcf     INTCON, 2       ; timer overflow handled", {bcf(INTCON, 2)})
      .op("        swapf   s_save, w", {swapf(0, kW)}, {{0, kRelocF, "s_save"}})
      .op("        movwf   STATUS", {movwf(STATUS)})
      .op("        swapf   w_save, f", {swapf(0, kF)}, {{0, kRelocF, "w_save"}})
      .op("        swapf   w_save, w", {swapf(0, kW)}, {{0, kRelocF, "w_save"}})
      .lastOp("        retfie", {retfie})
      .text("")
      .text("        end");
  return m;
}

// Two functions in one module: each function() call moves cOpenFunction, so each lastOp closes the
// function opened just before it.
Module calcModule() {
  using namespace velmo;
  Module m("calc.asm", kXT1440);
  m.text("; calc.asm: the arithmetic of the thermostat example. Both functions keep")
      .text("; their locals in activation records; as they never run at the same")
      .text("; time, the linker lets the two records share their bytes.")
      .text("")
      .text("        list    p=XT1440")
      .text("STATUS  equ     0x03")
      .text("")
      .externs("        extern  readings, setpoint, mul8, mul8_arg",
               {"readings", "setpoint", "mul8", "mul8_arg"})
      .text("        global  average, scale")
      .text("")
      .section("ar_average overlay", "ar_average", kActRec)
      .reserve("avg_sum res     1", "avg_sum", kStatic, 1)
      .reserve("avg_tmp res     1", "avg_tmp", kStatic, 1)
      .text("")
      .section("ar_scale overlay", "ar_scale", kActRec)
      .reserve("sc_diff res     1", "sc_diff", kStatic, 1)
      .text("")
      .section("CALC    code", "CALC", kCode)
      .function("average                         ; W = mean of the four readings", "average",
                kExternal, {.activationRecord = "ar_average"});
  banksel(m, "readings");
  // readings+1 to +3 relocate against the same symbol with addends 1 to 3; the instruction words
  // themselves are identical.
  m.op("        movf    readings, w", {movf(0, kW)}, {{0, kRelocF, "readings"}})
      .op("        addwf   readings+1, w", {addwf(0, kW)}, {{0, kRelocF, "readings", 1}})
      .op("        addwf   readings+2, w", {addwf(0, kW)}, {{0, kRelocF, "readings", 2}})
      .op("        addwf   readings+3, w", {addwf(0, kW)}, {{0, kRelocF, "readings", 3}});
  banksel(m, "avg_sum");
  m.op("        movwf   avg_sum", {movwf(0)}, {{0, kRelocF, "avg_sum"}})
      .op("        bcf     STATUS, 0", {bcf(STATUS, 0)})
      .op("        rrf     avg_sum, f      ; halve", {rrf(0, kF)}, {{0, kRelocF, "avg_sum"}})
      .op("        bcf     STATUS, 0", {bcf(STATUS, 0)})
      .op("        rrf     avg_sum, w      ; and halve again", {rrf(0, kW)},
          {{0, kRelocF, "avg_sum"}})
      .op("        movwf   avg_tmp", {movwf(0)}, {{0, kRelocF, "avg_tmp"}})
      .lastOp("        return", {ret})
      .text("")
      .function("scale                           ; W = (set point - W) * 3", "scale", kExternal,
                {.activationRecord = "ar_scale", .calls = {"mul8"}});
  banksel(m, "setpoint");
  m.op("        subwf   setpoint, w", {subwf(0, kW)}, {{0, kRelocF, "setpoint"}});
  banksel(m, "sc_diff");
  m.op("        movwf   sc_diff", {movwf(0)}, {{0, kRelocF, "sc_diff"}});
  banksel(m, "mul8_arg");
  m.op("        movwf   mul8_arg", {movwf(0)}, {{0, kRelocF, "mul8_arg"}})
      .op("        movlw   3", {movlw(3)});
  pagesel(m, "mul8");
  m.op("        call    mul8", {call}, {{0, kRelocCall, "mul8"}})
      .lastOp("        return", {ret})
      .text("")
      .text("        end");
  return m;
}

// Called without FunctionInfo, so mul8 has no activation record (actscnum 0), no callee entries
// and a single aux entry.
Module mul8Module() {
  using namespace velmo;
  Module m("mul8.asm", kXT1440);
  m.text("; mul8.asm: 8-bit multiplication by repeated addition (library libmath).")
      .text("")
      .text("        list    p=XT1440")
      .text("STATUS  equ     0x03")
      .text("")
      .text("        global  mul8, mul8_arg")
      .text("")
      .section("MATHVARS udata", "MATHVARS", kUData)
      .reserve("mul8_arg res    1               ; second factor", "mul8_arg", kExternal, 1)
      .reserve("mul8_cnt res    1", "mul8_cnt", kStatic, 1)
      .reserve("mul8_res res    1", "mul8_res", kStatic, 1)
      .text("")
      .section("MUL8    code", "MUL8", kCode)
      .function("mul8                            ; W = W * mul8_arg, low byte", "mul8",
                kExternal);
  // mul8_arg is reserved first, so MATHVARS holds it at 0, mul8_cnt at 1 and mul8_res at 2; only
  // mul8_arg is exported.
  banksel(m, "mul8_cnt");
  m.op("        movwf   mul8_cnt", {movwf(0)}, {{0, kRelocF, "mul8_cnt"}})
      .op("        clrf    mul8_res", {clrf(0)}, {{0, kRelocF, "mul8_res"}})
      .op("        movf    mul8_cnt, f", {movf(0, kF)}, {{0, kRelocF, "mul8_cnt"}})
      .op("        btfsc   STATUS, 2       ; nothing to add", {btfsc(STATUS, 2)})
      .op("        goto    mul8_done", {goto_}, {{0, kRelocGoto, "mul8_done"}})
      .label("mul8_loop", "mul8_loop", kLabel)
      .op("        movf    mul8_arg, w", {movf(0, kW)}, {{0, kRelocF, "mul8_arg"}})
      .op("        addwf   mul8_res, f", {addwf(0, kF)}, {{0, kRelocF, "mul8_res"}})
      .op("        decfsz  mul8_cnt, f", {decfsz(0, kF)}, {{0, kRelocF, "mul8_cnt"}})
      .op("        goto    mul8_loop", {goto_}, {{0, kRelocGoto, "mul8_loop"}})
      .label("mul8_done", "mul8_done", kLabel)
      .op("        movf    mul8_res, w", {movf(0, kW)}, {{0, kRelocF, "mul8_res"}})
      .lastOp("        return", {ret})
      .text("")
      .text("        end");
  return m;
}

// Imports ticks, which isr.asm reserves and exports; the function has no activation record.
Module delayModule() {
  using namespace velmo;
  Module m("delay.asm", kXT1440);
  m.text("; delay.asm: waits for W timer ticks (library libmath).")
      .text("")
      .text("        list    p=XT1440")
      .text("STATUS  equ     0x03")
      .text("")
      .externs("        extern  ticks", {"ticks"})
      .text("        global  delay_ms")
      .text("")
      .section("DLYVARS udata", "DLYVARS", kUData)
      .reserve("dly_end res     1", "dly_end", kStatic, 1)
      .text("")
      .section("DELAY   code", "DELAY", kCode)
      .function("delay_ms", "delay_ms", kExternal);
  banksel(m, "dly_end");
  m.op("        movwf   dly_end", {movwf(0)}, {{0, kRelocF, "dly_end"}});
  banksel(m, "ticks");
  m.op("        clrf    ticks", {clrf(0)}, {{0, kRelocF, "ticks"}});
  m.label("dly_wait", "dly_wait", kLabel)
      .op("        movf    ticks, w", {movf(0, kW)}, {{0, kRelocF, "ticks"}});
  // Each banksel adds two words and one relocation, so switching between dly_end and ticks inside
  // the loop grows the section by four bytes per switch.
  banksel(m, "dly_end");
  m.op("        subwf   dly_end, w", {subwf(0, kW)}, {{0, kRelocF, "dly_end"}});
  banksel(m, "ticks");
  m.op("        btfss   STATUS, 2       ; until ticks = dly_end", {btfss(STATUS, 2)})
      .op("        goto    dly_wait", {goto_}, {{0, kRelocGoto, "dly_wait"}})
      .lastOp("        return", {ret})
      .text("")
      .text("        end");
  return m;
}

Module div8Module() {
  using namespace velmo;
  Module m("div8.asm", kXT1440);
  m.text("; div8.asm: 8-bit division by repeated subtraction (library libmath).")
      .text("")
      .text("        list    p=XT1440")
      .text("STATUS  equ     0x03")
      .text("")
      .text("        global  div8, div8_arg")
      .text("")
      .section("DIVVARS udata", "DIVVARS", kUData)
      .reserve("div8_arg res    1               ; divisor", "div8_arg", kExternal, 1)
      .reserve("div8_q  res     1", "div8_q", kStatic, 1)
      .text("")
      .section("DIV8    code", "DIV8", kCode)
      .function("div8                            ; W = W / div8_arg", "div8", kExternal);
  // div8_arg sits at 0 of DIVVARS and div8_q at 1; the loop label is defined before the goto that
  // jumps back to it.
  banksel(m, "div8_q");
  m.op("        clrf    div8_q", {clrf(0)}, {{0, kRelocF, "div8_q"}})
      .label("div8_loop", "div8_loop", kLabel)
      .op("        incf    div8_q, f", {incf(0, kF)}, {{0, kRelocF, "div8_q"}})
      .op("        subwf   div8_arg, w", {subwf(0, kW)}, {{0, kRelocF, "div8_arg"}})
      .op("        btfsc   STATUS, 0", {btfsc(STATUS, 0)})
      .op("        goto    div8_loop", {goto_}, {{0, kRelocGoto, "div8_loop"}})
      .op("        movf    div8_q, w", {movf(0, kW)}, {{0, kRelocF, "div8_q"}})
      .lastOp("        return", {ret})
      .text("")
      .text("        end");
  return m;
}

// Built for the byte-addressed target: each 16-bit word advances here() by 2.
Module blinkModule() {
  using namespace brant;
  Module m("blink.asm", kXT4200);
  m.text("; blink.asm: toggles an LED on port B of the XT4200 about twice a second.")
      .text("")
      .text("        list    p=XT4200")
      .text("LATB    equ     0xF8A")
      .text("TRISB   equ     0xF93")
      .text("")
      .text("        global  start")
      .text("")
      .section("RESET   code    0x0000", "RESET", kCode | kAbsolute, 0)
      .op("        goto    start", {goto_, word2},
          {{0, kRelocGoto, "start"}, {1, kRelocCall2, "start"}})
      .text("")
      .section("BLINKVARS udata_acs             ; access bank: no bank selection",
               "BLINKVARS", kUData | kAccess)
      .reserve("count   res     1", "count", kStatic, 1)
      .reserve("outer   res     1", "outer", kStatic, 1)
      .text("")
      .section("PROG    code", "PROG", kCode)
      .function("start", "start", kExternal)
      .op("        clrf    TRISB, A        ; port B drives the LEDs", {clrf(TRISB, kAccessBank)})
      .op("        clrf    LATB, A", {clrf(LATB, kAccessBank)})
      .label("loop", "loop", kLabel)
      .op("        btg     LATB, 0, A", {btg(LATB, 0, kAccessBank)})
      .op("        call    wait, 0", {call, word2},
          {{0, kRelocCall, "wait"}, {1, kRelocCall2, "wait"}})
      .lastOp("        bra     loop", {bra}, {{0, kRelocBra, "loop"}})
      .text("")
      .function("wait                            ; about 250 ms at 1 MIPS", "wait", kStatic)
      .op("        setf    outer, A", {setf(0, kAccessBank)}, {{0, kRelocF, "outer"}})
      .label("wait_outer", "wait_outer", kLabel)
      .op("        setf    count, A", {setf(0, kAccessBank)}, {{0, kRelocF, "count"}})
      .label("wait_inner", "wait_inner", kLabel)
      .op("        decfsz  count, F, A", {decfsz(0, kF, kAccessBank)}, {{0, kRelocF, "count"}})
      .op("        bra     wait_inner", {bra}, {{0, kRelocBra, "wait_inner"}})
      .op("        decfsz  outer, F, A", {decfsz(0, kF, kAccessBank)}, {{0, kRelocF, "outer"}})
      .op("        bra     wait_outer", {bra}, {{0, kRelocBra, "wait_outer"}})
      .lastOp("        return  0", {ret})
      .text("")
      .text("        end");
  return m;
}

// Adds the source, then the object: "main.asm" under "thermostat" gives "thermostat/main.asm" and
// "thermostat/main.o"; a name without a dot keeps all of it, since rfind returns npos and substr
// then takes the whole string.
void addModule(std::vector<ExampleFile>& files, const std::string& directory, const Module& m) {
  const std::string& source = m.sourceName();
  const std::string object = source.substr(0, source.rfind('.')) + ".o";
  files.push_back({directory + "/" + source, m.source()});
  files.push_back({directory + "/" + object, m.object()});
}

}  // namespace

std::vector<ExampleFile> exampleFiles() {
  std::vector<ExampleFile> files;
  // main is kept because it feeds both addModule and the listing, which lands right after main.o;
  // the other modules are passed as temporaries.
  const Module main = mainModule();
  addModule(files, "thermostat", main);
  files.push_back({"thermostat/main.LST", main.assemblerListing()});
  addModule(files, "thermostat", isrModule());
  addModule(files, "thermostat", calcModule());
  addModule(files, "thermostat", mul8Module());
  addModule(files, "thermostat", delayModule());
  addModule(files, "thermostat", div8Module());
  addModule(files, "blink", blinkModule());
  return files;
}

}  // namespace examples
