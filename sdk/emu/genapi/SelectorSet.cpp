// CSelectorSet: steps through every combination of a feature's selectors.

#include <Corvantis/Corvantis.h>

#include <algorithm>
#include <string>

namespace Corvantis
{
    namespace GenApi
    {
        // One position of the odometer that SetFirst and SetNext turn: a selector, the values it
        // may take, and the index of the value applied now. The values are read fresh whenever an
        // outer selector changes. The CSelectorSet owns each Digit through m_Digits and deletes
        // them in its destructor.
        struct CSelectorSet::Digit
        {
            IValue *selector = nullptr;
            std::vector<gcstring> values;
            // Index into values; ApplyDigit writes nothing while it is at or past the end of
            // values.
            size_t pos = 0;
        };

        namespace
        {
            // Upper bound on how many values an integer selector without a list of valid values
            // may span; a larger range makes ValuesOf throw instead of building a huge list.
            const size_t kMaxValues = 4096;

            // Lists the values a selector can take as text that FromString accepts back: symbolic
            // names for an enumeration, decimal numbers for an integer, "0" and "1" for a boolean.
            // Any other node type gives an empty list, which makes SetFirst and SetNext stop with
            // false.
            std::vector<gcstring> ValuesOf(IValue *v)
            {
                std::vector<gcstring> out;
                if (IEnumeration *e = dynamic_cast<IEnumeration *>(v))
                {
                    StringList_t symbolics;
                    e->GetSymbolics(symbolics);
                    for (size_t i = 0; i < symbolics.size(); ++i)
                        out.push_back(symbolics[i]);
                }
                else if (IInteger *n = dynamic_cast<IInteger *>(v))
                {
                    // An integer's explicit list of valid values takes precedence over its range.
                    int64_autovector_t list = n->GetListOfValidValues(true);
                    if (list.size())
                        for (size_t i = 0; i < list.size(); ++i)
                            out.push_back(gcstring(std::to_string(list[i])));
                    else
                    {
                        const int64_t min = n->GetMin(), max = n->GetMax(), inc = n->GetInc();
                        // Counts steps in unsigned arithmetic so that a range such as [INT64_MIN,
                        // INT64_MAX] does not overflow. Example: min 0, max 8190, inc 2 gives 4095
                        // steps, below the limit, so 4096 values are listed; max 8192 gives 4096
                        // steps and throws. An empty range (max below min) skips the check, and
                        // the loop below adds nothing.
                        if (max >= min && static_cast<uint64_t>(max - min) / static_cast<uint64_t>(inc) >= kMaxValues)
                            throw Exception(__LINE__, __FILE__, "CSelectorSet",
                                            (std::string("Selector '") + n->GetName().c_str() + "' has too many values")
                                                .c_str(),
                                            CORVANTIS_ERR_GENICAM_RUN_TIME);
                        for (int64_t x = min; x <= max; x += inc)
                        {
                            out.push_back(gcstring(std::to_string(x)));
                            // Stops before x += inc could step past max, which keeps x from
                            // overflowing when max is near INT64_MAX. Example: min 0, max 10, inc
                            // 4 yields 0, 4, 8 and stops because 10 - 8 < 4.
                            if (max - x < inc)
                                break;
                        }
                    }
                }
                else if (dynamic_cast<IBoolean *>(v))
                {
                    // Boolean values in the text form FromString takes.
                    out.push_back("0");
                    out.push_back("1");
                }
                return out;
            }
        } // namespace

        // Selectors are discovered once, here; their values are read only by SetFirst and SetNext.
        CSelectorSet::CSelectorSet(INode *pBase)
        {
            if (!pBase)
                throw Exception(__LINE__, __FILE__, "CSelectorSet", "The node is null", CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT);
            SetReference(pBase);
            // Depth 0 starts the recursive walk that fills m_Digits.
            Collect(pBase, 0);
        }

        CSelectorSet::~CSelectorSet()
        {
            // Each digit was allocated by Collect.
            for (Digit *d : m_Digits)
                delete d;
        }

        // Outermost selectors first: the selectors of a selector come before it.
        void CSelectorSet::Collect(INode *pNode, int depth)
        {
            // Bounds the recursion at 17 levels so that a deep or cyclic selector chain ends;
            // selectors beyond that depth are not added.
            if (depth > 16)
                return;
            FeatureList_t selecting;
            pNode->GetSelectingFeatures(selecting);
            for (size_t i = 0; i < selecting.size(); ++i)
            {
                IValue *s = selecting[i];
                // A selector already in m_Digits, reached through another feature, keeps its first
                // place.
                bool known = false;
                for (Digit *d : m_Digits)
                    known = known || d->selector == s;
                if (known)
                    continue;
                // Recursing before appending puts the selectors of s ahead of s, so when SetNext
                // restarts inner digits, their own selectors already hold the values those digits
                // depend on.
                Collect(s, depth + 1);
                // Searched again because the recursion can add s itself when selectors refer back
                // to each other, which would otherwise give s two digits.
                known = false;
                for (Digit *d : m_Digits)
                    known = known || d->selector == s;
                if (!known)
                {
                    Digit *d = new Digit;
                    d->selector = s;
                    m_Digits.push_back(d);
                }
            }
        }

        // True when the base node has no selectors; SetFirst then returns false at once.
        bool CSelectorSet::IsEmpty() { return m_Digits.empty(); }

        // Writes the digit's current value with verification on; exceptions from FromString reach
        // the caller of SetFirst or SetNext.
        void CSelectorSet::ApplyDigit(size_t i)
        {
            Digit &d = *m_Digits[i];
            if (d.pos < d.values.size())
                d.selector->FromString(d.values[d.pos], true);
        }

        bool CSelectorSet::SetFirst()
        {
            // Starting again drops the values saved by an earlier SetFirst, so Restore returns to
            // the state before this pass.
            m_Saved.clear();
            m_Changed.clear();
            // With no digits m_Saved stays empty, so SetNext returns false and Restore does
            // nothing.
            if (m_Digits.empty())
                return false;
            for (Digit *d : m_Digits)
                m_Saved.push_back(IsReadable(d->selector) ? d->selector->ToString() : gcstring());
            for (size_t i = 0; i < m_Digits.size(); ++i)
            {
                // Values are read when the outer selectors are set: they may depend on them.
                m_Digits[i]->values = ValuesOf(m_Digits[i]->selector);
                m_Digits[i]->pos = 0;
                // A selector without values ends the pass with false. The digits before it have
                // already been applied and m_Saved is complete, so Restore still works.
                if (m_Digits[i]->values.empty())
                    return false;
                ApplyDigit(i);
                // After SetFirst every digit counts as changed.
                m_Changed.push_back(i);
            }
            return true;
        }

        bool CSelectorSet::SetNext(bool Tick)
        {
            // Needs a preceding SetFirst that saved at least one value; m_Saved is filled for
            // every digit before any values are read.
            if (m_Digits.empty() || m_Saved.empty())
                return false;
            m_Changed.clear();
            // Without Tick, the current combination is written again to every selector, and all
            // digits are reported as changed.
            if (!Tick)
            {
                for (size_t i = 0; i < m_Digits.size(); ++i)
                {
                    ApplyDigit(i);
                    m_Changed.push_back(i);
                }
                return true;
            }
            // Counts like an odometer: the last, innermost digit turns fastest, and a digit that
            // runs out carries into the one before it. Example with A = {a0, a1} and B = {b0, b1,
            // b2}: after SetFirst gives (a0, b0), Tick calls give (a0, b1), (a0, b2), (a1, b0),
            // (a1, b1), (a1, b2), then false.
            size_t i = m_Digits.size();
            while (i > 0)
            {
                --i;
                Digit &d = *m_Digits[i];
                if (++d.pos < d.values.size())
                {
                    ApplyDigit(i);
                    // Only digits from i inward are reported in m_Changed, so an incremental
                    // selector list names just what this step moved.
                    m_Changed.push_back(i);
                    // Inner selectors start over, with the values valid now.
                    for (size_t j = i + 1; j < m_Digits.size(); ++j)
                    {
                        m_Digits[j]->values = ValuesOf(m_Digits[j]->selector);
                        m_Digits[j]->pos = 0;
                        // If an inner selector has no values for the new outer combination, the
                        // pass ends here with false.
                        if (m_Digits[j]->values.empty())
                            return false;
                        ApplyDigit(j);
                        m_Changed.push_back(j);
                    }
                    return true;
                }
                // A digit that ran out is left on its last value rather than wrapped, so once
                // every digit has run out, the positions still match what the selectors hold and
                // SetNext returns false.
                d.pos = d.values.size() - 1;
            }
            return false;
        }

        // Writes back the values SetFirst saved, without verification, in digit order, so outer
        // selectors are written first.
        void CSelectorSet::Restore()
        {
            for (size_t i = 0; i < m_Saved.size() && i < m_Digits.size(); ++i)
            {
                // Empty text marks a selector that was not readable when saved.
                if (m_Saved[i].empty())
                    continue;
                try
                {
                    m_Digits[i]->selector->FromString(m_Saved[i], false);
                }
                catch (const Exception &)
                {
                    // The remaining selectors are restored even when one refuses.
                }
            }
        }

        // Builds text such as "A=x B=y": one name=value pair per digit in digit order, separated
        // by single spaces. An unreadable selector shows an empty value, as in "A=".
        gcstring CSelectorSet::ToString()
        {
            std::string s;
            for (Digit *d : m_Digits)
            {
                if (!s.empty())
                    s += ' ';
                s += d->selector->GetName().c_str();
                s += '=';
                s += IsReadable(d->selector) ? d->selector->ToString().c_str() : "";
            }
            return gcstring(s);
        }

        // With Incremental, lists only the selectors that the last SetFirst or SetNext wrote;
        // otherwise lists all selectors in digit order. The list is cleared first in both cases.
        void CSelectorSet::GetSelectorList(FeatureList_t &SelectorList, bool Incremental)
        {
            SelectorList.clear();
            if (Incremental)
            {
                for (size_t i : m_Changed)
                    SelectorList.push_back(m_Digits[i]->selector);
            }
            else
                for (Digit *d : m_Digits)
                    SelectorList.push_back(d->selector);
        }
    } // namespace GenApi
} // namespace Corvantis
