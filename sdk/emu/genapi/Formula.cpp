// Formula parser (precedence climbing) and evaluator.

#include "Formula.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace Corvantis
{
    namespace GenApi
    {
        namespace engine
        {
            namespace
            {
                // Operation kinds stored in Formula::Op::kind as ints. Constants and variables are
                // leaves, unary kinds use a, the ternary uses a, b and c, and binary kinds use a
                // and b.
                enum Kind
                {
                    kConst,
                    kVar,
                    kNeg,
                    kPlus,
                    kNot,
                    kBitNot,
                    kTernary,
                    // binary
                    kOr,
                    kAnd,
                    kBitOr,
                    kBitXor,
                    kBitAnd,
                    kEq,
                    kNe,
                    kLt,
                    kGt,
                    kLe,
                    kGe,
                    kShl,
                    kShr,
                    kAdd,
                    kSub,
                    kMul,
                    kDiv,
                    kMod,
                    kPow,
                    // functions
                    kFunc
                };

                // Function ids, stored in Op::slot when the kind is kFunc.
                enum Func
                {
                    fSGN,
                    fNEG,
                    fABS,
                    fSQRT,
                    fTRUNC,
                    fFLOOR,
                    fCEIL,
                    fROUND,
                    fEXP,
                    fLN,
                    fLG,
                    fSIN,
                    fCOS,
                    fTAN,
                    fASIN,
                    fACOS,
                    fATAN,
                    fATAN2,
                    fMIN,
                    fMAX,
                    fE,
                    fPI
                };

                struct FuncDef
                {
                    const char *name;
                    Func func;
                    int minArgs, maxArgs;
                };
                // Names are matched after upper-casing, so "sqrt" also works. ROUND takes an
                // optional second argument, and E and PI take none.
                const FuncDef kFuncs[] = {
                    {"SGN", fSGN, 1, 1},     {"NEG", fNEG, 1, 1},     {"ABS", fABS, 1, 1},   {"SQRT", fSQRT, 1, 1},
                    {"TRUNC", fTRUNC, 1, 1}, {"FLOOR", fFLOOR, 1, 1}, {"CEIL", fCEIL, 1, 1}, {"ROUND", fROUND, 1, 2},
                    {"EXP", fEXP, 1, 1},     {"LN", fLN, 1, 1},       {"LG", fLG, 1, 1},     {"SIN", fSIN, 1, 1},
                    {"COS", fCOS, 1, 1},     {"TAN", fTAN, 1, 1},     {"ASIN", fASIN, 1, 1}, {"ACOS", fACOS, 1, 1},
                    {"ATAN", fATAN, 1, 1},   {"ATAN2", fATAN2, 2, 2}, {"MIN", fMIN, 2, 2},   {"MAX", fMAX, 2, 2},
                    {"E", fE, 0, 0},         {"PI", fPI, 0, 0},
                };

                // Limits the parser's recursion. The count rises in ParseExpression and
                // ParseUnary, so deep parentheses or long chains of prefix operators fail instead
                // of overflowing the stack.
                const int kMaxDepth = 200;

                // Appends operations to the caller's vectors in post-order, always after their
                // operands. Each child therefore has a smaller index than its parent, which
                // Compile's depth pass depends on.
                struct Parser
                {
                    const std::string &s;
                    size_t pos = 0;
                    const Formula::Resolver &resolve;
                    std::vector<Formula::Op> &ops;
                    std::vector<int> &slots;
                    int depth = 0;

                    // The error includes the whole formula and the current position.
                    [[noreturn]] void Fail(const std::string &what) const
                    {
                        throw FormulaError("cannot parse formula '" + s + "' at position " + std::to_string(pos) +
                                           ": " + what);
                    }
                    void Skip()
                    {
                        while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos])))
                            ++pos;
                    }
                    // Skips whitespace, which moves pos even when nothing matches, then tests the
                    // prefix without consuming it.
                    bool Peek(const char *tok)
                    {
                        Skip();
                        return s.compare(pos, std::char_traits<char>::length(tok), tok) == 0;
                    }
                    bool Take(const char *tok)
                    {
                        if (!Peek(tok))
                            return false;
                        pos += std::char_traits<char>::length(tok);
                        return true;
                    }
                    // Returns the index of the new operation, which parents store as a, b or c.
                    int Add(const Formula::Op &op)
                    {
                        ops.push_back(op);
                        return static_cast<int>(ops.size()) - 1;
                    }
                    int Binary(int kind, int a, int b)
                    {
                        Formula::Op op;
                        op.kind = kind;
                        op.a = a;
                        op.b = b;
                        return Add(op);
                    }

                    // The ternary has the lowest precedence and is right-associative, because both
                    // branches parse full expressions: "a ? b : c ? d : e" groups as a ? b : (c ?
                    // d : e).
                    int ParseExpression()
                    {
                        if (++depth > kMaxDepth)
                            Fail("expression nested too deeply");
                        int cond = ParseLevel(0);
                        if (Take("?"))
                        {
                            int yes = ParseExpression();
                            if (!Take(":"))
                                Fail("':' expected");
                            int no = ParseExpression();
                            Formula::Op op;
                            op.kind = kTernary;
                            op.a = cond;
                            op.b = yes;
                            op.c = no;
                            cond = Add(op);
                        }
                        --depth;
                        return cond;
                    }

                    // Binary levels from the loosest (0) to the tightest; level 10 is '**'.
                    bool MatchOp(int level, int &kind)
                    {
                        Skip();
                        switch (level)
                        {
                        case 0:
                            if (Take("||"))
                                return kind = kOr, true;
                            return false;
                        case 1:
                            if (Take("&&"))
                                return kind = kAnd, true;
                            return false;
                        case 2:
                            // Declines a '|' that starts "||", so level 0 gets logical or.
                            if (Peek("||"))
                                return false;
                            if (Take("|"))
                                return kind = kBitOr, true;
                            return false;
                        case 3:
                            if (Take("^"))
                                return kind = kBitXor, true;
                            return false;
                        case 4:
                            if (Peek("&&"))
                                return false;
                            if (Take("&"))
                                return kind = kBitAnd, true;
                            return false;
                        case 5:
                            // "==" is tried before "=", and a single "=" also means equality. "<>"
                            // is another spelling of not-equal.
                            if (Take("=="))
                                return kind = kEq, true;
                            if (Take("!="))
                                return kind = kNe, true;
                            if (Take("<>"))
                                return kind = kNe, true;
                            if (Take("="))
                                return kind = kEq, true;
                            return false;
                        case 6:
                            // Declines shifts and "<>", so they reach their own levels. "<=" and
                            // ">=" are tried before "<" and ">".
                            if (Peek("<<") || Peek(">>") || Peek("<>"))
                                return false;
                            if (Take("<="))
                                return kind = kLe, true;
                            if (Take(">="))
                                return kind = kGe, true;
                            if (Take("<"))
                                return kind = kLt, true;
                            if (Take(">"))
                                return kind = kGt, true;
                            return false;
                        case 7:
                            if (Take("<<"))
                                return kind = kShl, true;
                            if (Take(">>"))
                                return kind = kShr, true;
                            return false;
                        case 8:
                            if (Take("+"))
                                return kind = kAdd, true;
                            if (Take("-"))
                                return kind = kSub, true;
                            return false;
                        case 9:
                            // Declines "**", which ParseUnary handles as power.
                            if (Peek("**"))
                                return false;
                            if (Take("*"))
                                return kind = kMul, true;
                            if (Take("/"))
                                return kind = kDiv, true;
                            if (Take("%"))
                                return kind = kMod, true;
                            return false;
                        }
                        return false;
                    }

                    // Parses one level by looping, which makes binary operators left-associative:
                    // "8-3-2" builds (8-3)-2 = 3.
                    int ParseLevel(int level)
                    {
                        if (level == 10)
                            return ParseUnary();
                        int lhs = ParseLevel(level + 1);
                        int kind;
                        while (MatchOp(level, kind))
                            lhs = Binary(kind, lhs, ParseLevel(level + 1));
                        return lhs;
                    }

                    // Power binds tighter than a prefix operator before it and is
                    // right-associative. "-2**2" gives -(2**2) = -4, and "2**3**2" gives 2**9 =
                    // 512, because the exponent is parsed by ParseUnary.
                    int ParseUnary()
                    {
                        if (++depth > kMaxDepth)
                            Fail("expression nested too deeply");
                        int result;
                        Skip();
                        int kind = -1;
                        if (Take("-"))
                            kind = kNeg;
                        else if (Take("+"))
                            kind = kPlus;
                        else if (Peek("!=") == false && Take("!"))
                            kind = kNot;
                        else if (Take("~"))
                            kind = kBitNot;
                        if (kind >= 0)
                        {
                            Formula::Op op;
                            op.kind = kind;
                            op.a = ParseUnary();
                            result = Add(op);
                        }
                        else
                        {
                            result = ParsePrimary();
                            if (Take("**"))
                                result = Binary(kPow, result, ParseUnary());
                        }
                        --depth;
                        return result;
                    }

                    // A hex literal is read unsigned and reinterpreted, so 0xFFFFFFFFFFFFFFFF
                    // becomes -1. A decimal with '.', 'e' or 'E' after its digits becomes a float.
                    // A decimal integer too large for int64 also falls back to float.
                    int ParseNumber()
                    {
                        const char *start = s.c_str() + pos;
                        char *end = nullptr;
                        Formula::Op op;
                        op.kind = kConst;
                        if (start[0] == '0' && (start[1] == 'x' || start[1] == 'X'))
                        {
                            errno = 0;
                            unsigned long long v = std::strtoull(start + 2, &end, 16);
                            if (end == start + 2 || errno == ERANGE)
                                Fail("bad hexadecimal number");
                            op.value = Num::Int(static_cast<int64_t>(v));
                        }
                        else
                        {
                            size_t n = 0;
                            bool isFloat = false;
                            while (std::isdigit(static_cast<unsigned char>(start[n])))
                                ++n;
                            if (start[n] == '.' || start[n] == 'e' || start[n] == 'E')
                                isFloat = true;
                            if (isFloat)
                            {
                                double v = std::strtod(start, &end);
                                op.value = Num::Float(v);
                            }
                            else
                            {
                                errno = 0;
                                long long v = std::strtoll(start, &end, 10);
                                if (errno == ERANGE)
                                    op.value = Num::Float(std::strtod(start, &end));
                                else
                                    op.value = Num::Int(v);
                            }
                            // Only the decimal branch reaches this check. The hex branch has its
                            // own check above.
                            if (end == start)
                                Fail("number expected");
                        }
                        pos += static_cast<size_t>(end - start);
                        return Add(op);
                    }

                    // Parses a parenthesized expression, a number, or a name. Names may contain
                    // letters, digits, '_' and '.'.
                    int ParsePrimary()
                    {
                        Skip();
                        if (pos >= s.size())
                            Fail("unexpected end");
                        char c = s[pos];
                        if (c == '(')
                        {
                            ++pos;
                            int e = ParseExpression();
                            if (!Take(")"))
                                Fail("')' expected");
                            return e;
                        }
                        if (std::isdigit(static_cast<unsigned char>(c)) ||
                            (c == '.' && pos + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[pos + 1]))))
                            return ParseNumber();
                        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_')
                        {
                            size_t start = pos;
                            while (pos < s.size() && (std::isalnum(static_cast<unsigned char>(s[pos])) ||
                                                      s[pos] == '_' || s[pos] == '.'))
                                ++pos;
                            std::string name = s.substr(start, pos - start);
                            // A name followed by '(' skips the resolver, so if the resolver knows
                            // "PI", plain "PI" is that variable while "PI()" is the function.
                            const bool call = Peek("(");
                            if (!call)
                            {
                                int slot = resolve ? resolve(name) : -1;
                                if (slot >= 0)
                                {
                                    Formula::Op op;
                                    op.kind = kVar;
                                    op.slot = slot;
                                    bool known = false;
                                    // slots keeps each distinct slot once, in first-use order.
                                    for (int sl : slots)
                                        known = known || sl == slot;
                                    if (!known)
                                        slots.push_back(slot);
                                    return Add(op);
                                }
                            }
                            std::string upper;
                            for (char ch : name)
                                upper += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                            for (const FuncDef &f : kFuncs)
                            {
                                if (upper != f.name)
                                    continue;
                                Formula::Op op;
                                op.kind = kFunc;
                                op.slot = f.func;
                                int nargs = 0;
                                if (Take("("))
                                {
                                    if (!Take(")"))
                                    {
                                        int args[2] = {-1, -1};
                                        do
                                        {
                                            // At most two arguments are parsed. A third fails
                                            // before it is parsed.
                                            if (nargs >= 2)
                                                Fail("too many arguments for " + name);
                                            args[nargs++] = ParseExpression();
                                        } while (Take(","));
                                        if (!Take(")"))
                                            Fail("')' expected");
                                        op.a = args[0];
                                        op.b = args[1];
                                    }
                                }
                                else if (f.maxArgs > 0)
                                    Fail("'(' expected after " + name);
                                if (nargs < f.minArgs || nargs > f.maxArgs)
                                    Fail("wrong number of arguments for " + name);
                                return Add(op);
                            }
                            // Resets the position so the error points at the start of the name.
                            pos = start;
                            Fail("unknown name '" + name + "'");
                        }
                        Fail(std::string("unexpected character '") + c + "'");
                    }
                };

                // Arithmetic is done in uint64_t, where overflow wraps modulo 2^64, then
                // reinterpreted. INT64_MAX + 1 gives INT64_MIN.
                int64_t Wrap(uint64_t v) { return static_cast<int64_t>(v); }

                bool Truth(const Num &n) { return n.isInt ? n.i != 0 : n.d != 0.0; }
            } // namespace

            // Floats are truncated toward zero, so 2.9 gives 2 and -2.9 gives -2. NaN and values
            // outside [-2^63, 2^63) throw.
            int64_t Num::AsInt() const
            {
                if (isInt)
                    return i;
                if (std::isnan(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
                    throw FormulaError("value " + std::to_string(d) + " does not fit a 64-bit integer");
                return static_cast<int64_t>(d);
            }

            // Resets and rebuilds the operation list. The resolver maps names to slot indices, and
            // the integer flag changes division, power and rounding. A parse error throws and
            // leaves the lists partly filled.
            void Formula::Compile(const std::string &text, const Resolver &resolve, bool integer)
            {
                m_text = text;
                m_integer = integer;
                m_ops.clear();
                m_slots.clear();
                Parser p{text, 0, resolve, m_ops, m_slots};
                m_root = p.ParseExpression();
                p.Skip();
                // Trailing text such as the "2" in "1 2" is refused.
                if (p.pos != text.size())
                    p.Fail("unexpected text");
                // Evaluation recurses over the tree: bound its depth (long sums are left-deep).
                std::vector<int> depth(m_ops.size(), 1);
                for (size_t i = 0; i < m_ops.size(); ++i)
                    for (int child : {m_ops[i].a, m_ops[i].b, m_ops[i].c})
                        if (child >= 0)
                            depth[i] = std::max(depth[i], depth[static_cast<size_t>(child)] + 1);
                if (!depth.empty() && depth[static_cast<size_t>(m_root)] > 1000)
                    throw FormulaError("formula '" + text.substr(0, 40) + "...' is nested too deeply");
            }

            Num Formula::Evaluate(const Reader &read) const
            {
                // A root below zero means no expression is compiled.
                if (m_root < 0)
                    throw FormulaError("empty formula");
                return Eval(m_root, read);
            }

            Num Formula::Eval(int index, const Reader &read) const
            {
                const Op &op = m_ops[static_cast<size_t>(index)];
                switch (op.kind)
                {
                case kConst:
                    return op.value;
                case kVar:
                    return read(op.slot);
                case kNeg:
                {
                    Num a = Eval(op.a, read);
                    // Negation wraps, so -INT64_MIN stays INT64_MIN.
                    return a.isInt ? Num::Int(Wrap(0 - static_cast<uint64_t>(a.i))) : Num::Float(-a.d);
                }
                case kPlus:
                    return Eval(op.a, read);
                case kNot:
                    return Num::Int(Truth(Eval(op.a, read)) ? 0 : 1);
                case kBitNot:
                    // A float operand goes through AsInt and may throw when it is out of range.
                    return Num::Int(~Eval(op.a, read).AsInt());
                case kTernary:
                    // Only the chosen branch is evaluated.
                    return Truth(Eval(op.a, read)) ? Eval(op.b, read) : Eval(op.c, read);
                case kOr:
                    // Logical operators short-circuit and always give the integer 0 or 1.
                    return Num::Int(Truth(Eval(op.a, read)) || Truth(Eval(op.b, read)) ? 1 : 0);
                case kAnd:
                    return Num::Int(Truth(Eval(op.a, read)) && Truth(Eval(op.b, read)) ? 1 : 0);
                case kFunc:
                {
                    Num a = op.a >= 0 ? Eval(op.a, read) : Num();
                    Num b = op.b >= 0 ? Eval(op.b, read) : Num();
                    const double x = a.AsDouble();
                    // In integer mode the rounded value becomes an integer, otherwise it stays a
                    // float. FLOOR(2.7) gives integer 2 or float 2.0.
                    auto rounded = [&](double v) { return m_integer ? Num::Int(Num::Float(v).AsInt()) : Num::Float(v); };
                    switch (op.slot)
                    {
                    case fSGN:
                        return Num::Int(x > 0 ? 1 : (x < 0 ? -1 : 0));
                    case fNEG:
                        return a.isInt ? Num::Int(Wrap(0 - static_cast<uint64_t>(a.i))) : Num::Float(-a.d);
                    case fABS:
                        return a.isInt ? Num::Int(a.i < 0 ? Wrap(0 - static_cast<uint64_t>(a.i)) : a.i)
                                       : Num::Float(std::fabs(a.d));
                    case fSQRT:
                        return Num::Float(std::sqrt(x));
                    case fTRUNC:
                        // Integer arguments to TRUNC, FLOOR, CEIL and the one-argument ROUND are
                        // returned unchanged.
                        return a.isInt ? a : rounded(std::trunc(x));
                    case fFLOOR:
                        return a.isInt ? a : rounded(std::floor(x));
                    case fCEIL:
                        return a.isInt ? a : rounded(std::ceil(x));
                    case fROUND:
                    {
                        if (op.b >= 0)
                        {
                            // The two-argument form scales by 10^n and always returns a float:
                            // ROUND(3.14159, 2) is round(314.159) / 100 = 3.14.
                            const double scale = std::pow(10.0, b.AsDouble());
                            return Num::Float(std::round(x * scale) / scale);
                        }
                        return a.isInt ? a : rounded(std::round(x));
                    }
                    case fEXP:
                        return Num::Float(std::exp(x));
                    case fLN:
                        return Num::Float(std::log(x));
                    case fLG:
                        return Num::Float(std::log10(x));
                    case fSIN:
                        return Num::Float(std::sin(x));
                    case fCOS:
                        return Num::Float(std::cos(x));
                    case fTAN:
                        return Num::Float(std::tan(x));
                    case fASIN:
                        return Num::Float(std::asin(x));
                    case fACOS:
                        return Num::Float(std::acos(x));
                    case fATAN:
                        return Num::Float(std::atan(x));
                    case fATAN2:
                        return Num::Float(std::atan2(x, b.AsDouble()));
                    case fMIN:
                        // The result is an integer only when both arguments are integers.
                        return (a.isInt && b.isInt) ? Num::Int(std::min(a.i, b.i)) : Num::Float(std::fmin(x, b.AsDouble()));
                    case fMAX:
                        return (a.isInt && b.isInt) ? Num::Int(std::max(a.i, b.i)) : Num::Float(std::fmax(x, b.AsDouble()));
                    case fE:
                        return Num::Float(2.718281828459045235360287);
                    case fPI:
                        return Num::Float(3.141592653589793238462643);
                    }
                    throw FormulaError("unknown function");
                }
                default:
                    break;
                }

                // Both operands are evaluated before the operator is chosen, so nothing below
                // short-circuits.
                const Num a = Eval(op.a, read);
                const Num b = Eval(op.b, read);
                const bool ints = a.isInt && b.isInt;
                switch (op.kind)
                {
                case kBitOr:
                    // Float operands are truncated through AsInt, so 5.7 | 0 gives 5.
                    return Num::Int(a.AsInt() | b.AsInt());
                case kBitXor:
                    return Num::Int(a.AsInt() ^ b.AsInt());
                case kBitAnd:
                    return Num::Int(a.AsInt() & b.AsInt());
                case kShl:
                case kShr:
                {
                    const int64_t v = a.AsInt();
                    const int64_t n = b.AsInt();
                    // A shift count outside 0 to 63 gives 0 for a left shift and sign fill for a
                    // right shift, so -8 >> 70 gives -1.
                    if (n < 0 || n >= 64)
                        return Num::Int(op.kind == kShl ? 0 : (v < 0 ? -1 : 0));
                    // The left shift is done unsigned, so bits moving into the sign position wrap
                    // instead of overflowing.
                    return Num::Int(op.kind == kShl ? Wrap(static_cast<uint64_t>(v) << n) : (v >> n));
                }
                case kEq:
                    // Comparisons fall back to double when either side is a float.
                    return Num::Int(ints ? a.i == b.i : a.AsDouble() == b.AsDouble());
                case kNe:
                    return Num::Int(ints ? a.i != b.i : a.AsDouble() != b.AsDouble());
                case kLt:
                    return Num::Int(ints ? a.i < b.i : a.AsDouble() < b.AsDouble());
                case kGt:
                    return Num::Int(ints ? a.i > b.i : a.AsDouble() > b.AsDouble());
                case kLe:
                    return Num::Int(ints ? a.i <= b.i : a.AsDouble() <= b.AsDouble());
                case kGe:
                    return Num::Int(ints ? a.i >= b.i : a.AsDouble() >= b.AsDouble());
                case kAdd:
                    return ints ? Num::Int(Wrap(static_cast<uint64_t>(a.i) + static_cast<uint64_t>(b.i)))
                                : Num::Float(a.AsDouble() + b.AsDouble());
                case kSub:
                    return ints ? Num::Int(Wrap(static_cast<uint64_t>(a.i) - static_cast<uint64_t>(b.i)))
                                : Num::Float(a.AsDouble() - b.AsDouble());
                case kMul:
                    return ints ? Num::Int(Wrap(static_cast<uint64_t>(a.i) * static_cast<uint64_t>(b.i)))
                                : Num::Float(a.AsDouble() * b.AsDouble());
                case kDiv:
                    // Two integers in integer mode divide with truncation, and INT64_MIN / -1
                    // wraps to INT64_MIN. Otherwise division is done in double, so 7/2 gives 3.5
                    // when not in integer mode. Outside integer mode a zero divisor does not throw
                    // and gives infinity or NaN.
                    if (ints && m_integer)
                    {
                        if (b.i == 0)
                            throw FormulaError("division by zero");
                        if (a.i == std::numeric_limits<int64_t>::min() && b.i == -1)
                            return Num::Int(a.i);
                        return Num::Int(a.i / b.i);
                    }
                    if (b.AsDouble() == 0.0 && m_integer)
                        throw FormulaError("division by zero");
                    return Num::Float(a.AsDouble() / b.AsDouble());
                case kMod:
                    if (ints)
                    {
                        if (b.i == 0)
                            throw FormulaError("division by zero");
                        // A divisor of -1 always leaves remainder 0, which also avoids the
                        // overflow of INT64_MIN % -1. Otherwise the sign follows the dividend: -7
                        // % 3 gives -1.
                        if (b.i == -1)
                            return Num::Int(0);
                        return Num::Int(a.i % b.i);
                    }
                    if (b.AsDouble() == 0.0)
                        throw FormulaError("division by zero");
                    return Num::Float(std::fmod(a.AsDouble(), b.AsDouble()));
                case kPow:
                    if (ints && b.i >= 0 && m_integer)
                    {
                        // Exponentiation by squaring with wrapping. For 3**5: e=5 gives result 3
                        // and base 9, e=2 gives base 81, and e=1 gives result 243.
                        uint64_t result = 1, base = static_cast<uint64_t>(a.i);
                        for (int64_t e = b.i; e > 0; e >>= 1)
                        {
                            if (e & 1)
                                result *= base;
                            base *= base;
                        }
                        return Num::Int(Wrap(result));
                    }
                    // A negative integer exponent, a float operand, or non-integer mode uses
                    // std::pow in double.
                    return Num::Float(std::pow(a.AsDouble(), b.AsDouble()));
                }
                throw FormulaError("bad formula");
            }
        } // namespace engine
    } // namespace GenApi
} // namespace Corvantis
