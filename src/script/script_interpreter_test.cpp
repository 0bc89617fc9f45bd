/*
 * Runs small byte-code programs, assembled by hand, through CallScriptFunction and checks the
 * interpreter's results, errors and stack handling. A program pushes a nil cell with OP_PNIL and
 * then loads over it, because the load instructions replace the top cell; the top cell at OP_RET
 * becomes the result. The fixture installs each program under a new name, runs it and keeps the
 * final argument cells. Failures are judged by the engine's errorCode and errorMessage, which the
 * next accepted run resets, so they must be read before it. The native handlers here supply what
 * byte code alone cannot: errors, throws, construction and re-entry from inside a run.
 */
#include "script/script_interpreter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "script/script_arithmetic.h"
#include "script/script_assembler_test_support.h"
#include "script/script_errors.h"
#include "script/script_heap.h"
#include "script/script_space.h"
#include "script/script_test_fixture.h"

namespace vorlan {
namespace {
namespace script_interpreter_test {

using test::Assembler;

using test::Float;
using test::Long;
using test::Vec;

// Follows the native handler protocol: (*sp)[0] is the last argument, (*sp)[argc] the callee cell.
// The result is written over the callee cell and sp is raised by argc, so that cell becomes the
// caller's top. With one argument 21 at cell 0, cell 1 receives 42.
void Twice(ScriptEngine* engine, ScriptValue** sp, int32_t argc) {
  CheckArgCount(engine, argc, 1);
  (*sp)[argc].SetLong((*sp)[0].GetLong() * 2);
  *sp += argc;
}
// Leaves by unwinding, so it neither writes a result nor adjusts sp; the run loop that catches the
// error resets the stack.
void RaiseRange(ScriptEngine* engine, ScriptValue**, int32_t) { RaiseScriptError(engine, SCRIPT_ERR_RANGE, 99); }
// The sp parameter is ignored because NewObject works on the interpreter's own sp member and
// leaves the result on top by itself.
void NewHandler(ScriptEngine* engine, ScriptValue**, int32_t argc) { engine->state->interpreter.NewObject(argc); }
// Answers a number instead of the object, which shows that `new` yields whatever a native
// constructor leaves in the callee cell. argc counts the object too: `new` with a class and one
// argument gives 2.
void NativeCtor(ScriptEngine*, ScriptValue** sp, int32_t argc) {
  (*sp)[argc].SetLong(argc);  // the constructed value replaces the object
  *sp += argc;
}

// Fixture that turns assembled code into calls. Call installs and runs, Eval builds a
// one-instruction program around literals, and Run and Eval also note the opcodes for the coverage
// check. Programs that go through Call directly are not noted, which keeps deliberately broken
// code out of the set.
class ScriptInterpreterTest : public test::ScriptEngineTest {
 protected:
  // Runs the function with the arguments; answers the result, the run's
  // success in ok and the final argument cells in args.
  ScriptValue Call(Assembler& as, std::vector<ScriptValue> args = {}, int32_t* ok = nullptr) {
    // The first program of a test is "f0", the next "f1" and so on; some tests call "f0" again by
    // that name, so an extra Call placed before it would change which function they reach.
    std::string name = "f" + std::to_string(counter_++);
    as.Install(&engine, name.c_str());
    // Cell 0 is reserved for the result, so the arguments start at 1 and the count passed on is
    // one more than their number.
    std::vector<ScriptValue> values(args.size() + 1);
    for (size_t i = 0; i < args.size(); ++i) values[i + 1] = args[i];
    int32_t result = CallScriptFunction(&engine, InternScriptName(name.c_str()), int32_t(values.size()), values.data());
    // A caller that hands in ok judges the outcome itself; without it a failed run fails the test
    // and shows the engine's message.
    if (ok) *ok = result;
    else EXPECT_EQ(result, 1) << engine.errorMessage;
    // The cells are kept with the result still at index 0, so lastArgs[1] is the first argument.
    // CallFunction copies them back only after a successful run.
    lastArgs = values;
    return values[0];
  }
  // Evaluates a op b (or op a when b is null) in a fresh function.
  ScriptValue Eval(int16_t op, const ScriptValue& a, const ScriptValue* b = nullptr, int32_t* ok = nullptr) {
    // The operands go in as literals, a first, so b ends on top of the stack when the instruction
    // runs. With one operand, a itself is the top.
    Assembler as;
    int32_t la = as.Literal(a);
    int32_t lb = b ? as.Literal(*b) : 0;
    as.Op(OP_TSTA, {0, 0});
    as.Op(OP_PNIL);
    as.Op(OP_LREF, {la});
    if (b) {
      as.Op(OP_PNIL);
      as.Op(OP_LREF, {lb});
    }
    // The instruction leaves its result in the top cell, which OP_RET hands back, so no store is
    // needed.
    as.Op(op);
    as.Op(OP_RET);
    ScriptValue r = Call(as, {}, ok);
    // Notes the opcodes whether or not the run succeeded; a failing program counts as covering its
    // instructions too.
    Record(as);
    return r;
  }
  // Collects the opcodes present in the code, not those executed: instructions a branch jumps over
  // count as well.
  void Record(const Assembler& as) {
    for (size_t i = 0; i < as.code.size();) {
      int32_t op = as.code[i];
      used.insert(op);
      // Operand words must be stepped over, or a literal number such as 5 would be noted as opcode
      // 5. An unknown opcode reports a negative count and is taken as one word.
      int32_t n = ScriptOpcodeOperands(op);
      i += size_t(1 + (n < 0 ? 0 : n));
    }
  }
  ScriptValue Run(Assembler& as, int32_t* ok = nullptr) {
    Record(as);
    return Call(as, {}, ok);
  }

  // Opcodes seen in this test so far; the fixture object is new for each test, so coverage does
  // not carry over from one test to another.
  std::set<int32_t> used;
  std::vector<ScriptValue> lastArgs;
  int counter_ = 0;
};

TEST_F(ScriptInterpreterTest, ArithmeticAndComparisonRules) {
  // The expected values fix the conversion rules. A long on the left truncates a float on the
  // right, so 1 < 1.5 compares 1 with 1 and gives 0, while 1.5 > 1 has the float on the left and
  // gives 1. Integer results wrap: 65536 * 65536 is 2^32 and becomes 0. A shift count uses its low
  // five bits, so 1 << 33 is 1 << 1. Remainders take the sign of the dividend.
  struct Case {
    int16_t op;
    ScriptValue a, b, expected;
  } cases[] = {
      {OP_DIV, Long(7), Long(2), Long(3)},
      {OP_DIV, Long(-7), Long(2), Long(-3)},
      {OP_MOD, Long(-7), Long(2), Long(-1)},
      {OP_DIV, Float(7), Long(2), Float(3.5f)},
      {OP_DIV, Long(INT32_MIN), Long(-1), Long(INT32_MIN)},
      {OP_MOD, Long(INT32_MIN), Long(-1), Long(0)},
      {OP_ADD, Long(INT32_MAX), Long(1), Long(INT32_MIN)},
      {OP_MUL, Long(65536), Long(65536), Long(0)},
      {OP_MUL, Vec(1, 2, 3), Vec(4, 5, 6), Float(32)},
      {OP_ADD, Vec(1, 2, 3), Long(1), Vec(2, 3, 4)},
      {OP_SUB, Long(2), Vec(1, 1, 1), Vec(1, 1, 1)},
      {OP_DIV, Vec(2, 4, 6), Float(2), Vec(1, 2, 3)},
      {OP_MOD, Float(-7.5f), Long(2), Float(-1.5f)},
      {OP_LT, Long(1), Float(1.5f), Long(0)},
      {OP_GT, Float(1.5f), Long(1), Long(1)},
      {OP_LE, Long(2), Long(2), Long(1)},
      {OP_GE, Float(1.0f), Float(2.0f), Long(0)},
      {OP_EQ, ScriptValue{}, Long(0), Long(1)},
      {OP_EQ, Vec(2, 2, 2), Long(2), Long(1)},
      {OP_NE, Vec(2, 2, 2), Vec(2, 2, 3), Long(1)},
      {OP_EQ, Long(3), Float(3.9f), Long(1)},  // the long on the left truncates
      {OP_BAND, Long(12), Long(10), Long(8)},
      {OP_BOR, Long(12), Long(10), Long(14)},
      {OP_BXOR, Long(12), Long(10), Long(6)},
      {OP_SHL, Long(1), Long(33), Long(2)},
      {OP_SHR, Long(-8), Long(1), Long(-4)},
      {OP_POW, Long(2), Long(10), Float(1024)},
      {OP_VCROSS, Vec(1, 0, 0), Vec(0, 1, 0), Vec(0, 0, 1)},
  };
  for (const Case& c : cases) {
    ScriptValue r = Eval(c.op, c.a, &c.b);
    // The type is compared separately because ScriptEqual converts between types: nil equals the
    // long 0, and the vector (2,2,2) equals the long 2. Equality alone would let a result of the
    // wrong type pass.
    EXPECT_EQ(r.type, c.expected.type) << "op " << c.op;
    EXPECT_EQ(ScriptEqual(r, c.expected), 1) << "op " << c.op << " got " << r.w1;
  }
  // Operand pairs that must end the run with an error. A zero divisor is an error for floats and
  // vectors too, not only for longs.
  struct Failure {
    int16_t op;
    ScriptValue a, b;
    int32_t code;
  } failures[] = {
      {OP_DIV, Long(7), Long(0), SCRIPT_ERR_DIVISION},   {OP_DIV, Long(7), Float(0), SCRIPT_ERR_DIVISION},
      {OP_MOD, Float(1), Float(0), SCRIPT_ERR_DIVISION}, {OP_DIV, Vec(1, 2, 3), Long(0), SCRIPT_ERR_DIVISION},
      {OP_DIV, Long(1), Vec(1, 1, 1), SCRIPT_ERR_INCOMPATIBLE}, {OP_MOD, Vec(1, 1, 1), Long(2), SCRIPT_ERR_INCOMPATIBLE},
      {OP_ADD, ScriptValue{}, Long(1), SCRIPT_ERR_INCOMPATIBLE}, {OP_LT, Vec(1, 1, 1), Long(1), SCRIPT_ERR_INCOMPATIBLE},
      {OP_BAND, Float(1), Long(1), SCRIPT_ERR_INCOMPATIBLE},
  };
  for (const Failure& f : failures) {
    int32_t ok = 1;
    // Passing ok tells Call that failure is expected here.
    Eval(f.op, f.a, &f.b, &ok);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(engine.errorCode, f.code) << "op " << f.op;
  }
  // This is the message of the last table row, OP_BAND on a float and a long; a row added after it
  // changes the text expected here.
  EXPECT_STREQ(engine.errorMessage, "Incompatible values... FLOAT / INTEGER ...");  // the top is tested first
}

TEST_F(ScriptInterpreterTest, UnaryOperationsAndFunctions) {
  // The inputs sit on the edges of the conversions. OP_ASIN of 2 and OP_ACOS of -3 are clamped to
  // the range -1 to 1 and give pi/2 and pi. OP_INT cuts toward zero (-2.7 becomes -2) while
  // OP_FLOOR goes down (-1.5 becomes -2). NaN turns into INT32_MIN, negating INT32_MIN wraps to
  // itself, and normalizing the zero vector gives the zero vector.
  struct Case {
    int16_t op;
    ScriptValue in, expected;
  } cases[] = {
      {OP_NOT, Long(0), Long(1)},        {OP_NOT, Long(-5), Long(0)},      {OP_NOT, Float(0), Long(1)},
      {OP_NOT, Vec(0, 0, 1), Long(0)},  {OP_NEG, Long(INT32_MIN), Long(INT32_MIN)},
      {OP_NEG, Float(2), Float(-2)},     {OP_INC, Long(1), Long(2)},       {OP_DEC, Float(1), Float(0)},
      {OP_BNOT, Long(0), Long(-1)},      {OP_SIN, Long(0), Float(0)},      {OP_COS, Long(0), Float(1)},
      {OP_TAN, Long(0), Float(0)},       {OP_ASIN, Long(2), Float(1.5707963f)}, {OP_ACOS, Long(-3), Float(3.1415927f)},
      {OP_ACOS, Float(1), Float(0)},     {OP_ATAN, Long(0), Float(0)},     {OP_EXP, Long(0), Float(1)},
      {OP_LOG, Long(1), Float(0)},       {OP_LOG10, Long(100), Float(2)},  {OP_SQRT, Long(9), Float(3)},
      {OP_FLOOR, Float(-1.5f), Float(-2)}, {OP_CEIL, Float(1.2f), Float(2)}, {OP_COSH, Long(0), Float(1)},
      {OP_SINH, Long(0), Float(0)},      {OP_TANH, Long(0), Float(0)},     {OP_VLEN, Vec(3, 4, 0), Float(5)},
      {OP_VNORM, Vec(0, 0, 2), Vec(0, 0, 1)}, {OP_VNORM, Vec(0, 0, 0), Vec(0, 0, 0)}, {OP_INT, Float(-2.7f), Long(-2)},
      {OP_INT, Float(NAN), Long(INT32_MIN)}, {OP_FLOAT, Long(3), Float(3)}, {OP_VEKTOR, Long(2), Vec(2, 2, 2)},
  };
  for (const Case& c : cases) {
    ScriptValue r = Eval(c.op, c.in);
    EXPECT_EQ(r.type, c.expected.type) << "op " << c.op;
    EXPECT_EQ(ScriptEqual(r, c.expected), 1) << "op " << c.op;
  }
  int32_t ok = 1;
  // A vector cannot be negated by OP_NEG; the null second operand selects the one-operand program,
  // and ok lets the run fail without failing the test.
  Eval(OP_NEG, Vec(1, 1, 1), nullptr, &ok);
  EXPECT_EQ(engine.errorCode, SCRIPT_ERR_INCOMPATIBLE);
  EXPECT_STREQ(engine.errorMessage, "Incompatible values... VECTOR / ZAHL ...");
}

// Gathers opcodes from several programs into one set and compares it with the whole opcode range
// at the end. A new opcode therefore needs a program here, noted through Eval, Run or Record, or
// the final loop fails.
TEST_F(ScriptInterpreterTest, EveryOpcodeRuns) {
  // Arithmetic and functions, through the evaluation helper.
  for (int16_t op : {OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_MOD, OP_BAND, OP_BOR, OP_BXOR, OP_SHL, OP_SHR, OP_POW,
                     OP_EQ, OP_NE, OP_LT, OP_LE, OP_GT, OP_GE}) {
    ScriptValue two = Long(2);
    Eval(op, Long(6), &two);
  }
  ScriptValue other = Vec(0, 1, 0);
  Eval(OP_VCROSS, Vec(1, 0, 0), &other);
  // Relies on the function opcodes from OP_SIN to OP_TANH being numbered without a gap. The input
  // 0.5 lies inside the domain of inverse sine, inverse cosine, logarithm and square root alike.
  for (int16_t op = OP_SIN; op <= OP_TANH; ++op) Eval(op, Float(0.5f));
  for (int16_t op : {OP_NOT, OP_NEG, OP_INC, OP_DEC, OP_BNOT, OP_INT, OP_FLOAT, OP_VEKTOR}) Eval(op, Long(1));
  Eval(OP_VLEN, Vec(1, 2, 2));
  Eval(OP_VNORM, Vec(1, 2, 2));

  ScriptValue v = Vec(1, 2, 3);
  ScriptValue ten = Long(10);
  RegisterScriptGlobal(&engine, "gv", &v, SE_VARIABLE);
  RegisterScriptGlobal(&engine, "gl", &ten, SE_VARIABLE);
  RegisterScriptFunction(&engine, "twice", Twice);

  {  // Locals, vector slots, globals, stack shuffles.
    // Traces one value through the stack: 10 from the vector slot, plus local 5, plus global 10
    // makes 25, which is stored in gl. Reading gv.z then gives 3; OP_DUP and OP_DUP2 make four
    // cells of 3, and three additions make 12. What follows pushes and pops in balance, so 12 is
    // still on top at OP_RET.
    Assembler as;
    int32_t five = as.LongLiteral(5), vec = as.VectorLiteral(1, 2, 3), tenF = as.FloatLiteral(10);
    int32_t gl = as.GlobalLiteral(&engine, "gl"), gv = as.GlobalLiteral(&engine, "gv"), nine = as.LongLiteral(9);
    // The operands are the argument count and the number of locals; the locals are then addressed
    // as -1 and -2.
    as.Op(OP_TSTA, {0, 2});
    as.Op(OP_BREAK, {1, 7});
    as.Op(OP_PNIL);
    as.Op(OP_LREF, {five});
    as.Op(OP_SSET, {-1});
    as.Op(OP_LREF, {vec});
    as.Op(OP_SSET, {-2});
    as.Op(OP_LREF, {tenF});
    // Component operands count from 1, so 2 is y; the same numbering holds for the global, element
    // and member forms below.
    as.Op(OP_VSSET, {-2, 2});
    as.Op(OP_VSREF, {-2, 2});  // 10.0
    as.Op(OP_PNIL);
    as.Op(OP_SREF, {-1});
    as.Op(OP_ADD);              // 15.0
    as.Op(OP_PNIL);
    as.Op(OP_REF, {gl});
    as.Op(OP_ADD);              // 25.0
    as.Op(OP_SET, {gl});
    as.Op(OP_LREF, {nine});
    as.Op(OP_VSET, {gv, 1});
    as.Op(OP_VREF, {gv, 3});    // 3.0
    as.Op(OP_DUP);
    as.Op(OP_DUP2);
    as.Op(OP_ADD);
    as.Op(OP_ADD);
    as.Op(OP_ADD);              // 12.0
    as.Op(OP_PNIL);
    as.Op(OP_NIL);
    as.Op(OP_POP);
    as.Op(OP_PNIL);
    as.Op(OP_LREF, {five});
    as.Op(OP_PNIL);
    as.Op(OP_LREF, {five});
    as.Op(OP_PNIL);
    as.Op(OP_LREF, {five});
    as.Op(OP_VEKTCN);           // (5,5,5)
    as.Op(OP_VLEN);
    as.Op(OP_POP);
    as.Op(OP_RET);
    ScriptValue r = Run(as);
    EXPECT_EQ(ScriptEqual(r, Float(12)), 1);
    EXPECT_EQ(ScriptEqual(*FindScriptGlobal(&engine, "gl"), Float(25)), 1);
    EXPECT_EQ(ScriptEqual(*FindScriptGlobal(&engine, "gv"), Vec(9, 2, 3)), 1);
    EXPECT_EQ(State().sources[1].line, 7);
  }
  {  // Branches.
    // A branch that goes the wrong way falls into a load of -1 and a return, so any mistake shows
    // as -1 instead of 7. The jumps are emitted first and given their targets by Land.
    Assembler as;
    int32_t zero = as.LongLiteral(0), one = as.LongLiteral(1), seven = as.LongLiteral(7), bad = as.LongLiteral(-1);
    as.Op(OP_TSTA, {0, 0});
    as.Op(OP_PNIL);
    as.Op(OP_LREF, {zero});
    int32_t toL1 = as.Jump(OP_BRF);
    as.Op(OP_LREF, {bad});
    as.Op(OP_RET);
    as.Land(toL1);
    as.Op(OP_LREF, {one});
    int32_t toL2 = as.Jump(OP_BRT);
    as.Op(OP_LREF, {bad});
    as.Op(OP_RET);
    as.Land(toL2);
    int32_t toL3 = as.Jump(OP_BR);
    as.Op(OP_LREF, {bad});
    as.Op(OP_RET);
    as.Land(toL3);
    as.Op(OP_LREF, {seven});
    as.Op(OP_RET);
    EXPECT_EQ(Run(as).GetLong(), 7);
  }
  {  // Script and native calls.
    Assembler callee;
    callee.Op(OP_TSTA, {1, 0});
    callee.Op(OP_PNIL);
    // Slot numbers count cells from the frame pointer. Cells 0 to 3 hold the links and the
    // argument count, so 4 is the last argument and 5 the one before it.
    callee.Op(OP_SREF, {4});
    callee.Op(OP_INC);
    callee.Op(OP_RET);
    callee.Install(&engine, "add1");
    // Nests the calls without temporaries: twice, add1 and 20 are pushed in that order. The first
    // call replaces add1 and its argument by 21, which then lies just above twice as the argument
    // of the second call.
    Assembler as;
    int32_t add1 = as.GlobalLiteral(&engine, "add1"), twice = as.GlobalLiteral(&engine, "twice");
    int32_t n = as.LongLiteral(20);
    as.Op(OP_TSTA, {0, 0});
    as.Op(OP_PNIL);
    as.Op(OP_REF, {twice});
    as.Op(OP_PNIL);
    as.Op(OP_REF, {add1});
    as.Op(OP_PNIL);
    as.Op(OP_LREF, {n});
    as.Op(OP_CALL, {1});  // 21
    as.Op(OP_CALL, {1});  // 42
    as.Op(OP_RET);
    EXPECT_EQ(Run(as).GetLong(), 42);
  }
  {  // Arrays, strings and bytes, with vector elements.
    // The new blocks are stored in variable slots because those are roots of the collector. The
    // pointers kept here name the slots, not the blocks, so they remain usable after the run even
    // if a collection moves the blocks.
    ScriptValue* arr = GetScriptVariable(&engine, 0);
    arr->SetArray(NewScriptArray(&engine, 2));
    arr->GetItem(1)->SetVector(1, 2, 3);
    RegisterScriptGlobal(&engine, "arr", arr, SE_VARIABLE);
    ScriptValue* bytes = GetScriptVariable(&engine, 1);
    bytes->SetBytes(NewScriptBytes(&engine, 2));
    RegisterScriptGlobal(&engine, "byt", bytes, SE_VARIABLE);
    Assembler as;
    int32_t garr = as.GlobalLiteral(&engine, "arr"), gbyt = as.GlobalLiteral(&engine, "byt");
    int32_t zero = as.LongLiteral(0), one = as.LongLiteral(1), big = as.LongLiteral(300), half = as.FloatLiteral(0.5f);
    // The byte store keeps the low eight bits, 300 - 256 = 44, and leaves that stored value on the
    // stack. Adding arr[1].y (0.5) and byt[0] (0) gives the 44.5 checked below.
    as.Op(OP_TSTA, {0, 0});
    as.Op(OP_PNIL);
    as.Op(OP_REF, {gbyt});
    as.Op(OP_PNIL);
    as.Op(OP_LREF, {one});
    as.Op(OP_PNIL);
    as.Op(OP_LREF, {big});
    as.Op(OP_ASET);  // byt[1] = 300 -> 44
    as.Op(OP_PNIL);
    as.Op(OP_REF, {garr});
    as.Op(OP_PNIL);
    as.Op(OP_LREF, {one});
    as.Op(OP_PNIL);
    as.Op(OP_LREF, {half});
    as.Op(OP_VASET, {2});  // arr[1].y = 0.5
    // An element store leaves its value behind as well; it is dropped here so that the 44 of the
    // byte store is on top again.
    as.Op(OP_POP);
    as.Op(OP_PNIL);
    as.Op(OP_REF, {garr});
    as.Op(OP_PNIL);
    as.Op(OP_LREF, {one});
    as.Op(OP_VAREF, {2});  // 0.5
    as.Op(OP_ADD);          // 44.5
    as.Op(OP_PNIL);
    as.Op(OP_REF, {gbyt});
    as.Op(OP_PNIL);
    as.Op(OP_LREF, {zero});
    as.Op(OP_AREF);         // 0
    as.Op(OP_ADD);
    as.Op(OP_RET);
    EXPECT_EQ(ScriptEqual(Run(as), Float(44.5f)), 1);
    EXPECT_EQ(bytes->GetBytes()[1], 44);
    EXPECT_EQ(ScriptEqual(*arr->GetItem(1), Vec(1, 0.5f, 3)), 1);
  }
  {  // Members and methods, from outside and inside.
    ScriptClass* box = RegisterScriptClass(&engine, "Box", nullptr);
    // Members are numbered in the order they are registered, so v is 0, n is 1 and secret is 2.
    // The index operands of OP_MSET, OP_VMSET and OP_VMREF below depend on this order.
    RegisterScriptMember(&engine, "v", box, SE_MEMBER_PUBLIC);
    RegisterScriptMember(&engine, "n", box, SE_MEMBER_PUBLIC);
    RegisterScriptMember(&engine, "secret", box, SE_MEMBER_PRIVATE);
    Assembler hidden;
    hidden.Op(OP_TSTA, {2, 0});
    hidden.Op(OP_PNIL);
    hidden.Op(OP_SREF, {4});
    hidden.Op(OP_PNIL);
    hidden.Op(OP_SREF, {4});
    hidden.Op(OP_MUL);
    hidden.Op(OP_RET);
    // Recorded by hand, since this method is only installed and never passes through Run.
    Record(hidden);
    ScriptValue* hiddenFn = hidden.Install(&engine, "hiddenFn");
    // RegisterScriptMethod takes a native handler, so a byte-code method is placed directly into
    // the class's method table with its access kind.
    State().heap.AddEntry(box->methodTable, "hidden", SE_METHOD_PRIVATE)->value = *hiddenFn;
    // A method with two arguments: slot 5 is `this` and slot 4 the number passed, here 3. The _IN
    // instructions reach the private member secret and the private method hidden because they run
    // inside the class.
    Assembler poke;
    int32_t one = poke.LongLiteral(1), seven = poke.FloatLiteral(7), nine = poke.LongLiteral(9);
    int32_t four = poke.FloatLiteral(4), tenL = poke.LongLiteral(10);
    int32_t secret = InternScriptName("secret"), vname = InternScriptName("v");
    poke.Op(OP_TSTA, {2, 0});
    poke.Op(OP_PNIL);
    poke.Op(OP_SREF, {4});
    poke.Op(OP_MSET, {1});
    poke.Op(OP_MREF, {1});
    poke.Op(OP_PNIL);
    poke.Op(OP_LREF, {one});
    poke.Op(OP_ADD);
    poke.Op(OP_MSET, {1});          // n = a + 1
    poke.Op(OP_LREF, {seven});
    poke.Op(OP_VMSET, {0, 2});      // v.y = 7
    poke.Op(OP_VMREF, {0, 2});
    // Loads `this` over the old top, so results of the previous steps that are no longer needed do
    // not pile up on the stack.
    poke.Op(OP_SREF, {5});
    poke.Op(OP_PNIL);
    poke.Op(OP_LREF, {nine});
    poke.Op(OP_DSET_IN, {secret});  // secret = 9
    poke.Op(OP_SREF, {5});
    poke.Op(OP_DREF_IN, {secret});
    poke.Op(OP_SREF, {5});
    poke.Op(OP_PNIL);
    poke.Op(OP_LREF, {four});
    poke.Op(OP_VDSET_IN, {vname, 3});  // v.z = 4
    poke.Op(OP_SREF, {5});
    poke.Op(OP_VDREF_IN, {vname, 1});
    poke.Op(OP_SREF, {5});
    // A method call expects the object in the callee cell and one cell above it for `this`; this
    // push makes that cell and the next one holds the argument 10. The count 2 covers both.
    poke.Op(OP_PNIL);
    poke.Op(OP_PNIL);
    poke.Op(OP_LREF, {tenL});
    poke.Op(OP_CALLM_IN, {2, InternScriptName("hidden")});  // 100
    poke.Op(OP_RET);
    Record(poke);
    ScriptValue* pokeFn = poke.Install(&engine, "pokeFn");
    State().heap.AddEntry(box->methodTable, "poke", SE_METHOD_PUBLIC)->value = *pokeFn;

    ScriptValue* object = GetScriptVariable(&engine, 2);
    object->SetObject(NewScriptObject(&engine, "Box"));
    // Starts v at (1,1,1) so each component shows who wrote it: poke sets y to 7 and z to 4, and
    // the outer program sets x to 0.5.
    object->GetMember(0)->SetVector(1, 1, 1);
    RegisterScriptGlobal(&engine, "box", object, SE_VARIABLE);
    Assembler as;
    int32_t gbox = as.GlobalLiteral(&engine, "box"), three = as.LongLiteral(3), half = as.FloatLiteral(0.5f);
    int32_t n = InternScriptName("n");
    as.Op(OP_TSTA, {0, 0});
    as.Op(OP_PNIL);
    as.Op(OP_REF, {gbox});
    as.Op(OP_PNIL);
    as.Op(OP_PNIL);
    as.Op(OP_LREF, {three});
    as.Op(OP_CALLM, {2, InternScriptName("poke")});  // 100
    as.Op(OP_REF, {gbox});
    as.Op(OP_PNIL);
    as.Op(OP_LREF, {half});
    as.Op(OP_VDSET, {vname, 1});  // v.x = 0.5
    as.Op(OP_REF, {gbox});
    as.Op(OP_VDREF, {vname, 1});
    as.Op(OP_REF, {gbox});
    as.Op(OP_PNIL);
    as.Op(OP_LREF, {three});
    as.Op(OP_DSET, {n});
    as.Op(OP_REF, {gbox});
    as.Op(OP_DREF, {n});  // 3
    as.Op(OP_RET);
    // poke left n at 3 + 1 = 4, so the answer 3 proves that the later store from outside the class
    // took effect.
    EXPECT_EQ(Run(as).GetLong(), 3);
    EXPECT_EQ(ScriptEqual(*object->GetMember(0), Vec(0.5f, 7, 4)), 1);
    EXPECT_EQ(object->GetMember(2)->GetLong(), 9);
  }
  {  // Try and throw.
    // The throw cuts the stack back to the try marker and puts the thrown 5 in its place, so the
    // catch code finds the value on top and can return it at once.
    Assembler as;
    int32_t five = as.LongLiteral(5);
    as.Op(OP_TSTA, {0, 0});
    as.Op(OP_PNIL);
    int32_t toCatch = as.Jump(OP_TRY);
    as.Op(OP_LREF, {five});
    as.Op(OP_THROW);
    as.Land(toCatch);
    as.Op(OP_RET);
    EXPECT_EQ(Run(as).GetLong(), 5);
  }
  for (int32_t op = kFirstOpcode; op <= kLastOpcode; ++op) EXPECT_TRUE(used.count(op)) << "opcode " << op << " never ran";
}

TEST_F(ScriptInterpreterTest, BadCodeAndStackFaults) {
  // Raw code words with the error and text they must produce. Bad opcodes are shown in
  // hexadecimal, so word 86 appears as 56, and running off the end reads as opcode 0. In the last
  // two rows OP_NOT and OP_NEG turn nil into -1, and OP_SSET 3 writes it over the frame's argument
  // count, from which the place of `this` is worked out.
  struct Case {
    std::vector<int16_t> code;
    int32_t error;
    const char* message;
  } cases[] = {
      {{OP_TSTA, 0, 0, 86}, SCRIPT_ERR_PCODE, "Wrong PCODE 56 ..."},
      {{OP_TSTA, 0, 0, 0}, SCRIPT_ERR_PCODE, "Wrong PCODE 00 ..."},
      {{OP_TSTA, 0, 0, OP_PNIL}, SCRIPT_ERR_PCODE, "Wrong PCODE 00 ..."},  // runs off the end
      {{OP_TSTA, 0, 0, OP_POP}, SCRIPT_ERR_STACK, "Stack overflow ..."},
      {{OP_TSTA, 0, 0, OP_PNIL, OP_VSREF, -1, 4}, SCRIPT_ERR_PCODE, "Wrong PCODE ffffffff ..."},
      {{OP_TSTA, 0, 0, OP_PNIL, OP_LREF, 9}, SCRIPT_ERR_PCODE, "Wrong PCODE 06 ..."},
      {{OP_TSTA, 0, 0, OP_PNIL, OP_SREF, 200}, SCRIPT_ERR_STACK, "Stack overflow ..."},
      {{OP_TSTA, 0, 30000}, SCRIPT_ERR_STACK, "Stack overflow ..."},
      {{OP_TSTA, 0, 0, OP_PNIL, OP_CALL, 0}, SCRIPT_ERR_NOT_FUNCTION, "NIL is not a function ..."},
      {{OP_TSTA, 0, 0, OP_PNIL, OP_PNIL, OP_CALLM, 1, 3}, SCRIPT_ERR_INCOMPATIBLE, "Incompatible values... NIL / OBJECT ..."},
      // `this` of a function called without one: alone, after a push, written, and by name.
      {{OP_TSTA, 0, 0, OP_PNIL, OP_MREF, 0, OP_RET}, SCRIPT_ERR_NO_MEMBER, "Member not found ..."},
      {{OP_TSTA, 0, 0, OP_PNIL, OP_PNIL, OP_MREF, 0, OP_RET}, SCRIPT_ERR_NO_MEMBER, "Member not found ..."},
      {{OP_TSTA, 0, 0, OP_PNIL, OP_MSET, 0, OP_RET}, SCRIPT_ERR_NO_MEMBER, "Member not found ..."},
      {{OP_TSTA, 0, 0, OP_PNIL, OP_PNIL, OP_DREF_IN, 1, OP_RET}, SCRIPT_ERR_NO_MEMBER, "Member not found ..."},
      // A count cell written over: negative, and one that reaches past the stack.
      {{OP_TSTA, 0, 0, OP_PNIL, OP_NOT, OP_NEG, OP_SSET, 3, OP_PNIL, OP_MREF, 0, OP_RET}, SCRIPT_ERR_NO_MEMBER, "Member not found ..."},
      {{OP_TSTA, 0, 0, OP_PNIL, OP_NOT, OP_NEG, OP_SSET, 3, OP_PNIL, OP_DREF_IN, 1, OP_RET}, SCRIPT_ERR_NO_MEMBER, "Member not found ..."},
  };
  for (const Case& c : cases) {
    Assembler as;
    // Replaces the code wholesale and adds no literals, so a literal operand such as 9 refers to
    // nothing.
    as.code = c.code;
    int32_t ok = 1;
    Call(as, {}, &ok);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(engine.errorCode, c.error);
    EXPECT_STREQ(engine.errorMessage, c.message);
    // CallFunction refuses to start while sp is set, so a pointer left over from a failed run
    // would make later calls answer 0.
    EXPECT_EQ(State().interpreter.sp, nullptr);  // idle again
  }
  // Deep recursion overflows the stack cleanly.
  ScriptValue placeholder{};
  // The global must exist before the code is assembled, because the literal refers to its entry.
  // The function is copied into that entry afterwards, and OP_REF then finds it when the program
  // runs.
  RegisterScriptGlobal(&engine, "rec", &placeholder, SE_VARIABLE);
  Assembler rec;
  int32_t self = rec.GlobalLiteral(&engine, "rec");
  rec.Op(OP_TSTA, {0, 0});
  rec.Op(OP_PNIL);
  rec.Op(OP_REF, {self});
  // Each call leaves its callee and link cells on the value stack and never returns, so the stack
  // runs out and the run ends with the stack error.
  rec.Op(OP_CALL, {0});
  rec.Op(OP_RET);
  *FindScriptGlobal(&engine, "rec") = *rec.Install(&engine, "recursive");
  ScriptValue values[1] = {};
  EXPECT_EQ(CallScriptFunction(&engine, InternScriptName("recursive"), 1, values), 0);
  EXPECT_EQ(engine.errorCode, SCRIPT_ERR_STACK);
}

// Jumps and operands that leave the code fail at the fetch that would read
// outside it, also where a pair of instructions is taken in one step.
TEST_F(ScriptInterpreterTest, CodeLeftByJumpsAndCutOperands) {
  RegisterScriptFunction(&engine, "raiseRange", RaiseRange);
  // Literal 1 is the long 1, literal 2 the raising function; the tail starts at word 6.
  const int16_t kRaise[] = {OP_PNIL, OP_REF, 2, OP_CALL, 0, OP_RET};
  struct Case {
    // Words placed after a fixed start of six words that leaves the long 1 on top. A branch offset
    // counts from the word that holds it: in the first row that is word 7, so -12 leads to -5, and
    // an offset of 1 leads to 8, just past the last word.
    std::vector<int16_t> tail;
    // Appends kRaise, which calls the raising function. Ending with the range error then proves
    // that execution reached the words after the tail.
    bool raiseAfter;
    int32_t error;
  } cases[] = {
      {{OP_BR, -12}, false, SCRIPT_ERR_PCODE},    // before the first word
      {{OP_BR, 1}, false, SCRIPT_ERR_PCODE},      // exactly the end
      {{OP_BRT, 400}, false, SCRIPT_ERR_PCODE},   // far past the end
      {{OP_BRF, -400}, true, SCRIPT_ERR_RANGE},   // not taken
      {{OP_PNIL, OP_SREF}, false, SCRIPT_ERR_PCODE},  // push pair without its operand
      {{OP_PNIL, OP_LREF}, false, SCRIPT_ERR_PCODE},
      {{OP_PNIL, OP_LREF, 1, OP_LT, OP_BRT}, false, SCRIPT_ERR_PCODE},  // compare pair without its offset
      // A method call without its name, alone and after a step (the object is the long 1).
      {{OP_PNIL, OP_CALLM, 1}, false, SCRIPT_ERR_PCODE},
      {{OP_PNIL, OP_LREF, 1, OP_CALLM_IN, 1}, false, SCRIPT_ERR_PCODE},
      // 1 < 1 is false, so BRF jumps over the CALL of a long; 1 <= 1 is true and falls into it.
      {{OP_PNIL, OP_LREF, 1, OP_LT, OP_BRF, 3, OP_CALL, 0}, true, SCRIPT_ERR_RANGE},
      {{OP_PNIL, OP_LREF, 1, OP_LE, OP_BRF, 3, OP_CALL, 0}, true, SCRIPT_ERR_NOT_FUNCTION},
  };
  for (const Case& c : cases) {
    Assembler as;
    // The tails and kRaise name literals by fixed numbers, so the order in which these two are
    // added must not change.
    ASSERT_EQ(as.LongLiteral(1), 1);
    ASSERT_EQ(as.GlobalLiteral(&engine, "raiseRange"), 2);
    as.Op(OP_TSTA, {0, 0});
    as.Op(OP_PNIL);
    as.Op(OP_LREF, {1});
    as.code.insert(as.code.end(), c.tail.begin(), c.tail.end());
    if (c.raiseAfter) as.code.insert(as.code.end(), std::begin(kRaise), std::end(kRaise));
    int32_t ok = 1;
    Call(as, {}, &ok);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(engine.errorCode, c.error) << "case with " << c.tail.size() << " words, first " << c.tail[0];
    EXPECT_EQ(State().interpreter.sp, nullptr);
  }
}

TEST_F(ScriptInterpreterTest, IndexingStringsAndCounts) {
  ScriptValue* text = GetScriptVariable(&engine, 0);
  text->SetString(NewScriptString(&engine, 3));
  // The character is read back as a signed value: 200 - 256 = -56.
  text->GetString()[0] = char(200);
  RegisterScriptGlobal(&engine, "txt", text, SE_VARIABLE);
  // Builds a program that reads one character of the global string at the given index and reports
  // success through ok, since out-of-range indices are expected to fail. With length 3, the
  // indices 0 to 2 are valid.
  auto index = [&](int32_t i, int32_t* ok) {
    Assembler as;
    int32_t g = as.GlobalLiteral(&engine, "txt"), k = as.LongLiteral(i);
    as.Op(OP_TSTA, {0, 0});
    as.Op(OP_PNIL);
    as.Op(OP_REF, {g});
    as.Op(OP_PNIL);
    as.Op(OP_LREF, {k});
    as.Op(OP_AREF);
    as.Op(OP_RET);
    return Call(as, {}, ok);
  };
  int32_t ok = 0;
  EXPECT_EQ(index(0, &ok).GetLong(), -56);
  EXPECT_EQ(ok, 1);
  index(3, &ok);
  EXPECT_EQ(ok, 0);
  EXPECT_STREQ(engine.errorMessage, "Subscript out of range: 3 ...");
  index(-1, &ok);
  EXPECT_STREQ(engine.errorMessage, "Subscript out of range: -1 ...");

  // A call with one argument too many.
  Assembler callee;
  // OP_TSTA states how many arguments the function takes; the call below passes two, so the error
  // comes on entry, before the body runs.
  callee.Op(OP_TSTA, {1, 0});
  callee.Op(OP_PNIL);
  callee.Op(OP_RET);
  callee.Install(&engine, "one");
  Assembler as;
  int32_t g = as.GlobalLiteral(&engine, "one");
  as.Op(OP_TSTA, {0, 0});
  as.Op(OP_PNIL);
  as.Op(OP_REF, {g});
  as.Op(OP_PNIL);
  as.Op(OP_PNIL);
  as.Op(OP_CALL, {2});
  as.Op(OP_RET);
  Call(as, {}, &ok);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(engine.errorCode, SCRIPT_ERR_TOO_MANY_ARGS);
}

// Follows an error raised in a native: the run loop catches the unwind, turns the code into an
// exception value and gives it to the nearest try marker, after which the script goes on at its
// catch code.
TEST_F(ScriptInterpreterTest, NativeErrorsBecomeCatchableExceptions) {
  RegisterScriptFunction(&engine, "boom", RaiseRange);
  Assembler as;
  int32_t boom = as.GlobalLiteral(&engine, "boom"), marker = as.LongLiteral(1234);
  int32_t range = as.GlobalLiteral(&engine, "ExOutOfRange");
  as.Op(OP_TSTA, {0, 1});
  as.Op(OP_PNIL);
  as.Op(OP_LREF, {marker});
  // Stored before the try begins, so the value must survive the unwinding. Reading it back at
  // offset -1 also proves that the frame pointer was restored from the marker.
  as.Op(OP_SSET, {-1});  // a local below the try marker
  int32_t toCatch = as.Jump(OP_TRY);
  as.Op(OP_PNIL);
  as.Op(OP_REF, {boom});
  as.Op(OP_CALL, {0});
  as.Op(OP_RET);
  as.Land(toCatch);
  as.Op(OP_PNIL);
  as.Op(OP_REF, {range});
  // The catch code starts with the exception value on top; comparing it with the predefined global
  // gives 1, and adding the local makes 1235.
  as.Op(OP_EQ);  // thrown == ExOutOfRange
  as.Op(OP_PNIL);
  as.Op(OP_SREF, {-1});
  as.Op(OP_ADD);  // 1 + 1234
  as.Op(OP_RET);
  EXPECT_EQ(Call(as).GetLong(), 1235);
  ScriptValue* last = FindScriptGlobal(&engine, "ExLastException");
  // Throw stores the value in this global before it looks for a marker; the exception's word is
  // the error code itself, 13 for a range error.
  EXPECT_EQ(last->type, SV_EXCEPTION);
  EXPECT_EQ(last->w1, 13u);
}

TEST_F(ScriptInterpreterTest, ConstructorErrorsAndNew) {
  RegisterScriptFunction(&engine, "new", NewHandler);
  ScriptClass* nat = RegisterScriptClass(&engine, "Native", nullptr);
  RegisterScriptMethod(&engine, "constructor", nat, SE_METHOD_PUBLIC, NativeCtor);
  ScriptClass* risky = RegisterScriptClass(&engine, "Risky", nullptr);
  RegisterScriptMember(&engine, "state", risky, SE_MEMBER_PUBLIC);
  // constructor(this, guard): guard 1 divides by zero inside its own try, guard 2 outside any.
  Assembler ctor;
  int32_t zero = ctor.LongLiteral(0), one = ctor.LongLiteral(1), caught = ctor.LongLiteral(77);
  ctor.Op(OP_TSTA, {2, 0});
  ctor.Op(OP_PNIL);
  ctor.Op(OP_SREF, {4});
  ctor.Op(OP_PNIL);
  ctor.Op(OP_LREF, {one});
  ctor.Op(OP_EQ);
  int32_t toOutside = ctor.Jump(OP_BRF);
  int32_t toCatch = ctor.Jump(OP_TRY);
  // Divides 1 by 0 with the marker in place. No jump or return follows, because the division
  // always raises and execution continues at the catch code.
  ctor.Op(OP_LREF, {one});
  ctor.Op(OP_PNIL);
  ctor.Op(OP_LREF, {zero});
  ctor.Op(OP_DIV);
  ctor.Land(toCatch);
  ctor.Op(OP_LREF, {caught});
  ctor.Op(OP_MSET, {0});
  // What a byte-code constructor returns becomes the value of `new`, so `this` has to be loaded
  // before returning, or the caller would get 77 instead of the object.
  ctor.Op(OP_SREF, {5});
  ctor.Op(OP_RET);
  // Reached with guard 2. The constructor's own run loop finds no marker in its part of the stack,
  // restores the caller's state and passes the error on.
  ctor.Land(toOutside);
  ctor.Op(OP_LREF, {one});
  ctor.Op(OP_PNIL);
  ctor.Op(OP_LREF, {zero});
  ctor.Op(OP_DIV);
  ctor.Op(OP_RET);
  ScriptValue* ctorFn = ctor.Install(&engine, "riskyCtor");
  State().heap.AddEntry(risky->methodTable, "constructor", SE_METHOD_PUBLIC)->value = *ctorFn;

  // Runs `new` on the named class with one extra argument inside a try. The answer is the
  // constructed value, or -5 when an error got out of the constructor.
  auto make = [&](const char* cls, int32_t guard, int32_t* ok) {
    Assembler as;
    int32_t gnew = as.GlobalLiteral(&engine, "new");
    int32_t gcls = as.Literal(*FindScriptClass(&engine, cls));
    int32_t g = as.LongLiteral(guard), fallback = as.LongLiteral(-5);
    as.Op(OP_TSTA, {0, 0});
    as.Op(OP_PNIL);
    int32_t toCatch2 = as.Jump(OP_TRY);
    as.Op(OP_PNIL);
    as.Op(OP_REF, {gnew});
    as.Op(OP_PNIL);
    as.Op(OP_LREF, {gcls});
    as.Op(OP_PNIL);
    as.Op(OP_LREF, {g});
    as.Op(OP_CALL, {2});
    as.Op(OP_RET);
    as.Land(toCatch2);
    as.Op(OP_LREF, {fallback});
    as.Op(OP_RET);
    return Call(as, {}, ok);
  };
  int32_t ok = 0;
  // The object is held only in this local, which the collector does not know, so its member is
  // read before the next make can allocate.
  ScriptValue made = make("Risky", 1, &ok);
  ASSERT_EQ(ok, 1);
  ASSERT_EQ(made.type, SV_OBJECT);
  EXPECT_EQ(made.GetMember(0)->GetLong(), 77);
  EXPECT_EQ(make("Risky", 2, &ok).GetLong(), -5);  // caught by the caller's try
  EXPECT_EQ(make("Native", 0, &ok).GetLong(), 2);   // the native constructor's value

  // `new` without any argument.
  Assembler bare;
  int32_t gnew = bare.GlobalLiteral(&engine, "new");
  bare.Op(OP_TSTA, {0, 0});
  bare.Op(OP_PNIL);
  bare.Op(OP_REF, {gnew});
  // Calls `new` with no argument cells; NewObject tests the count before it looks for the class,
  // which would otherwise be read from the wrong cell.
  bare.Op(OP_CALL, {0});
  bare.Op(OP_RET);
  Call(bare, {}, &ok);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(engine.errorCode, SCRIPT_ERR_TOO_FEW_ARGS);
}

TEST_F(ScriptInterpreterTest, CallScriptFunctionContract) {
  // Arguments come back with their final values; the result goes to values[0].
  Assembler as;
  int32_t hundred = as.LongLiteral(100);
  as.Op(OP_TSTA, {2, 0});
  as.Op(OP_PNIL);
  as.Op(OP_LREF, {hundred});
  // Overwrites the first parameter in its own slot, so the caller sees 100 in values[1] although
  // it passed 1, while the second argument and the result stay 2.
  as.Op(OP_SSET, {5});  // first argument = 100
  as.Op(OP_SREF, {4});
  as.Op(OP_RET);
  ScriptValue r = Call(as, {Long(1), Long(2)});
  EXPECT_EQ(r.GetLong(), 2);
  EXPECT_EQ(lastArgs[1].GetLong(), 100);
  EXPECT_EQ(lastArgs[2].GetLong(), 2);

  // A variable's name number, a wrong count, an unknown number: 0, nothing raised.
  ScriptValue v = Long(1);
  RegisterScriptGlobal(&engine, "notAFunction", &v, SE_VARIABLE);
  ScriptValue values[3] = {};
  EXPECT_EQ(CallScriptFunction(&engine, InternScriptName("notAFunction"), 1, values), 0);
  // A count of 2 means one argument, which does not match the two in the function's OP_TSTA, so
  // the function is never entered.
  EXPECT_EQ(CallScriptFunction(&engine, InternScriptName("f0"), 2, values), 0);
  EXPECT_EQ(CallScriptFunction(&engine, 60000, 1, values), 0);
  EXPECT_EQ(CallScriptFunction(&engine, InternScriptName("f0"), 0, nullptr), 0);  // f0 takes two
  Assembler noArgs;
  noArgs.Op(OP_TSTA, {0, 0});
  noArgs.Op(OP_PNIL);
  noArgs.Op(OP_RET);
  noArgs.Install(&engine, "noArgs");
  // Count 0 with a null array is accepted for a function without arguments; its result is dropped
  // because there is no cell to take it.
  EXPECT_EQ(CallScriptFunction(&engine, InternScriptName("noArgs"), 0, nullptr), 1);
  EXPECT_EQ(engine.errorCode, 0);

  // An uncaught division prints code, file and message with its line.
  State().lineInfo = 1;
  // The message is expected to show only the last part of this path, together with the line that
  // OP_BREAK sets for source 1.
  std::strcpy(State().sources[1].path, "/some/where/t.kav");
  Assembler div;
  int32_t one = div.LongLiteral(1), zero = div.LongLiteral(0);
  div.Op(OP_TSTA, {0, 0});
  div.Op(OP_BREAK, {1, 3});
  div.Op(OP_PNIL);
  div.Op(OP_LREF, {one});
  div.Op(OP_PNIL);
  div.Op(OP_LREF, {zero});
  div.Op(OP_DIV);
  div.Op(OP_RET);
  // The calls with a wrong count above have already printed failure lines, which would otherwise
  // stand in front of the text compared here.
  console.Clear();
  int32_t ok = 1;
  Call(div, {}, &ok);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(console.Text(), "Runtime error: 15 \nFile: t.kav\nDivision by 0 \nin line 3... \n");
}

TEST_F(ScriptInterpreterTest, CompiledFinalizersRunWhileAScriptRuns) {
  // finalize(this): counter = counter + 1; an error after that ends only the finalizer.
  ScriptValue zero = Long(0);
  RegisterScriptGlobal(&engine, "counter", &zero, SE_VARIABLE);
  // The counter is stored before the division by zero, so each finalizer leaves its trace even
  // though it ends in an error. A final count of 3 shows that one failing finalizer stops neither
  // the others nor the collection.
  Assembler fin;
  int32_t counter = fin.GlobalLiteral(&engine, "counter"), one = fin.LongLiteral(1), nought = fin.LongLiteral(0);
  fin.Op(OP_TSTA, {1, 0});
  fin.Op(OP_PNIL);
  fin.Op(OP_REF, {counter});
  fin.Op(OP_INC);
  fin.Op(OP_SET, {counter});
  fin.Op(OP_LREF, {one});
  fin.Op(OP_PNIL);
  fin.Op(OP_LREF, {nought});
  fin.Op(OP_DIV);
  fin.Op(OP_RET);
  ScriptClass* cls = RegisterScriptClass(&engine, "Mortal", nullptr);
  State().heap.AddEntry(cls->methodTable, "finalize", SE_METHOD_PUBLIC)->value = *fin.Install(&engine, "mortalFinalize");
  // Nothing refers to these objects, so the collection started by the script finds them dead. It
  // has to happen during a run: byte-code finalizers are skipped while the interpreter's sp is
  // null.
  for (int i = 0; i < 3; ++i) ASSERT_NE(NewScriptObject(&engine, "Mortal"), nullptr);
  Assembler as;
  int32_t gc = as.GlobalLiteral(&engine, "gcNow"), c2 = as.GlobalLiteral(&engine, "counter");
  as.Op(OP_TSTA, {0, 0});
  as.Op(OP_PNIL);
  as.Op(OP_REF, {gc});
  as.Op(OP_CALL, {0});
  as.Op(OP_REF, {c2});
  as.Op(OP_RET);
  // Declared before the program refers to it.
  RegisterScriptFunction(&engine, "gcNow", [](ScriptEngine* e, ScriptValue** sp, int32_t argc) {
    e->state->heap.Collect();
    (*sp)[argc] = ScriptValue{};
    *sp += argc;
  });
  // Literal numbers start at 1, so slot 0 of the vector is the one gc names. It is pointed at the
  // entry registered just above, before Call installs the program.
  as.literals[0].value.SetBlock(SV_ENTRY, ScriptDictionary::FindByName(State().globalTable, "gcNow"));
  EXPECT_EQ(Call(as).GetLong(), 3);
}

TEST_F(ScriptInterpreterTest, OutOfMemoryIsCatchable) {
  ScriptValue bytesClass{};
  ScriptClass* cls = RegisterScriptClass(&engine, "Big", nullptr);
  // A native constructor that asks for an array of 1 << 20 elements, far more than the cap set
  // below leaves room for.
  RegisterScriptMethod(&engine, "constructor", cls, SE_METHOD_PUBLIC, [](ScriptEngine* e, ScriptValue** sp, int32_t argc) {
    (*sp)[argc].SetArray(e->state->heap.NewArray(1 << 20));
    *sp += argc;
  });
  RegisterScriptFunction(&engine, "new", NewHandler);
  Assembler as;
  int32_t gnew = as.GlobalLiteral(&engine, "new"), big = as.Literal(*FindScriptClass(&engine, "Big"));
  int32_t oom = as.GlobalLiteral(&engine, "ExOutOfMemory");
  as.Op(OP_TSTA, {0, 0});
  as.Op(OP_PNIL);
  int32_t toCatch = as.Jump(OP_TRY);
  as.Op(OP_PNIL);
  as.Op(OP_REF, {gnew});
  as.Op(OP_PNIL);
  as.Op(OP_LREF, {big});
  as.Op(OP_CALL, {1});
  as.Op(OP_RET);
  as.Land(toCatch);
  as.Op(OP_PNIL);
  as.Op(OP_REF, {oom});
  as.Op(OP_EQ);
  as.Op(OP_RET);
  (void)bytesClass;
  // The margin of 64 KB over the present use must hold the program itself, which Call installs
  // under this cap, yet be too small for the array.
  uint64_t old = SetScriptSpaceCap(ScriptSpaceInUse() + (64 << 10));
  EXPECT_EQ(Call(as).GetLong(), 1);
  // The cap is set without naming an engine, so it is put back before anything else allocates.
  SetScriptSpaceCap(old);
  // The engine goes on working.
  ScriptValue two = Long(2);
  EXPECT_EQ(Eval(OP_ADD, Long(1), &two).GetLong(), 3);
}

// Tries to start a second run from inside a running one and passes on the answer of
// CallScriptFunction as its result.
void ReenterHandler(ScriptEngine* engine, ScriptValue** sp, int32_t argc) {
  ScriptValue values[1] = {};
  (*sp)[argc].SetLong(CallScriptFunction(engine, InternScriptName("f0"), 1, values));
  *sp += argc;
}

// Leaves through the throw, so it writes no result; the value 31 waits in the engine state until
// the run loop hands it to a marker.
void ThrowHandler(ScriptEngine* engine, ScriptValue**, int32_t) {
  ScriptValue v{};
  v.SetLong(31);
  ThrowScriptValue(engine, v);
}

TEST_F(ScriptInterpreterTest, BusyEngineRefusesAndNativeThrows) {
  Assembler f0;
  f0.Op(OP_TSTA, {0, 0});
  f0.Op(OP_PNIL);
  f0.Op(OP_RET);
  // Creates "f0" and shows that it runs on an idle engine, so the 0 that the handler gets later
  // means a refusal and not a missing function.
  Call(f0);
  RegisterScriptFunction(&engine, "reenter", ReenterHandler);
  RegisterScriptFunction(&engine, "thrower", ThrowHandler);
  Assembler as;
  int32_t re = as.GlobalLiteral(&engine, "reenter");
  as.Op(OP_TSTA, {0, 0});
  as.Op(OP_PNIL);
  as.Op(OP_REF, {re});
  as.Op(OP_CALL, {0});
  as.Op(OP_RET);
  EXPECT_EQ(Call(as).GetLong(), 0);  // refused while running

  Assembler th;
  int32_t thrower = th.GlobalLiteral(&engine, "thrower");
  th.Op(OP_TSTA, {0, 0});
  th.Op(OP_PNIL);
  int32_t toCatch = th.Jump(OP_TRY);
  th.Op(OP_PNIL);
  th.Op(OP_REF, {thrower});
  th.Op(OP_CALL, {0});
  th.Op(OP_RET);
  th.Land(toCatch);
  // The thrown 31 is the top cell here; incrementing it to 32 separates the catch path from a
  // normal return.
  th.Op(OP_INC);
  th.Op(OP_RET);
  EXPECT_EQ(Call(th).GetLong(), 32);

  // Uncaught: a plain value ends the run with error 16 and its text.
  Assembler un;
  int32_t t2 = un.GlobalLiteral(&engine, "thrower");
  un.Op(OP_TSTA, {0, 0});
  un.Op(OP_PNIL);
  un.Op(OP_REF, {t2});
  un.Op(OP_CALL, {0});
  un.Op(OP_RET);
  int32_t ok = 1;
  // No marker is on the stack this time. A plain value is reported as an unhandled exception with
  // its text in brackets, whereas an uncaught exception value would keep its own code.
  Call(un, {}, &ok);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(engine.errorCode, SCRIPT_ERR_UNHANDLED);
  EXPECT_STREQ(engine.errorMessage, "Unhandled exception \n[31] ...");
}

}  // namespace script_interpreter_test
}  // namespace
}  // namespace vorlan
