// Formulas of SwissKnife, Converter and address nodes: parsed once at load, evaluated on
// every read. Numbers are 64-bit integers or doubles; an integer formula keeps integer
// arithmetic (division truncates), a float formula divides in floating point.
#ifndef CORV_EMU_GENAPI_FORMULA_H
#define CORV_EMU_GENAPI_FORMULA_H

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Corvantis
{
    namespace GenApi
    {
        namespace engine
        {
            struct Num
            {
                bool isInt = true;
                int64_t i = 0;
                double d = 0.0;
                static Num Int(int64_t v)
                {
                    Num n;
                    n.isInt = true;
                    n.i = v;
                    n.d = static_cast<double>(v);
                    return n;
                }
                static Num Float(double v)
                {
                    Num n;
                    n.isInt = false;
                    n.d = v;
                    n.i = 0;
                    return n;
                }
                double AsDouble() const { return isInt ? static_cast<double>(i) : d; }
                // Truncates toward zero; throws FormulaError for NaN or out-of-range values.
                int64_t AsInt() const;
            };

            // Parse and evaluation failures; the node map adds the node's name.
            class FormulaError : public std::runtime_error
            {
              public:
                using std::runtime_error::runtime_error;
            };

            class Formula
            {
              public:
                // Maps a name to a variable slot, or -1 when the name is no variable.
                using Resolver = std::function<int(const std::string &)>;
                using Reader = std::function<Num(int slot)>;

                void Compile(const std::string &text, const Resolver &resolve, bool integer);
                bool Empty() const { return m_ops.empty(); }
                const std::string &Text() const { return m_text; }
                Num Evaluate(const Reader &read) const;
                // The variable slots the formula reads.
                const std::vector<int> &Slots() const { return m_slots; }

                struct Op
                {
                    int kind = 0;
                    int a = -1, b = -1, c = -1;
                    int slot = -1;
                    Num value;
                };

              private:
                Num Eval(int index, const Reader &read) const;
                std::string m_text;
                bool m_integer = false;
                std::vector<Op> m_ops;
                int m_root = -1;
                std::vector<int> m_slots;
            };
        } // namespace engine
    } // namespace GenApi
} // namespace Corvantis

#endif
