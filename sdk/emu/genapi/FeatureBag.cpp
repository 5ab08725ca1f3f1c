// Feature bags: the streamable features of a map as "Name<TAB>Value" lines, with the selector
// settings written before the values they select.

#include <Corvantis/Corvantis.h>

#include <istream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace Corvantis
{
    namespace GenApi
    {
        // The bag's state sits behind a pointer. The copy constructor and assignment copy the
        // whole Impl by value.
        struct CFeatureBag::Impl
        {
            // Written out as an "# Info:" line only when not empty.
            std::string info;
            // Name and value pairs in replay order. A name may repeat, since a selected feature
            // gets one line for each selector setting.
            std::vector<std::pair<std::string, std::string>> lines;
        };

        namespace
        {
            // Written as the first line. The reader skips it like any other line starting with
            // '#'.
            const char *kHeader = "# Corvantis feature bag";

            // Escapes backslash, tab, newline and carriage return, so each value stays on one line
            // and the first tab always separates name from value. For example, a value containing
            // a tab becomes a backslash followed by 't'.
            std::string Escape(const std::string &s)
            {
                std::string out;
                for (char c : s)
                {
                    switch (c)
                    {
                    case '\\':
                        out += "\\\\";
                        break;
                    case '\t':
                        out += "\\t";
                        break;
                    case '\n':
                        out += "\\n";
                        break;
                    case '\r':
                        out += "\\r";
                        break;
                    default:
                        out += c;
                    }
                }
                return out;
            }

            // Reverses Escape. An unknown escape keeps only the escaped character, so a backslash
            // before 'x' gives "x". A lone backslash at the end is kept as it is.
            std::string Unescape(const std::string &s)
            {
                std::string out;
                for (size_t i = 0; i < s.size(); ++i)
                {
                    if (s[i] != '\\' || i + 1 == s.size())
                    {
                        out += s[i];
                        continue;
                    }
                    const char c = s[++i];
                    out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
                }
                return out;
            }

            // Only value nodes that are streamable, not of a structural interface type, and
            // currently readable and writable are stored.
            bool Storable(INode *node)
            {
                IValue *v = dynamic_cast<IValue *>(node);
                if (!v || !node->IsStreamable())
                    return false;
                switch (node->GetPrincipalInterfaceType())
                {
                case intfICommand:
                case intfICategory:
                case intfIEnumEntry:
                case intfIPort:
                case intfIBase:
                    return false;
                default:
                    break;
                }
                // Access is checked in the map's current state, so a feature that is locked under
                // the current selector settings is left out here.
                return IsReadable(node) && IsWritable(node);
            }

            // The map's features in the order a replay needs: the category tree from Root first,
            // then the remaining nodes in map order.
            std::vector<INode *> FeatureOrder(INodeMap *map)
            {
                std::vector<INode *> out;
                std::set<INode *> seen;
                std::vector<INode *> stack;
                if (INode *root = map->GetNode("Root"))
                    stack.push_back(root);
                while (!stack.empty())
                {
                    INode *n = stack.back();
                    stack.pop_back();
                    // The seen set stops cycles and repeats when a feature belongs to several
                    // categories.
                    if (!seen.insert(n).second)
                        continue;
                    out.push_back(n);
                    if (ICategory *c = dynamic_cast<ICategory *>(n))
                    {
                        FeatureList_t features;
                        c->GetFeatures(features);
                        // Children are pushed in reverse so they pop in listed order. Features [A,
                        // B, C] are pushed as C, B, A, and A is visited first, which gives a
                        // depth-first pre-order.
                        for (size_t i = features.size(); i > 0; --i)
                            stack.push_back(features[i - 1]);
                    }
                }
                // Nodes not reachable from Root follow in GetNodes order. The seen set keeps
                // category members from appearing twice.
                NodeList_t all;
                map->GetNodes(all);
                for (size_t i = 0; i < all.size(); ++i)
                    if (seen.insert(all[i]).second)
                        out.push_back(all[i]);
                return out;
            }
        } // namespace

        CFeatureBag::CFeatureBag() : m_pImpl(new Impl) {}
        CFeatureBag::CFeatureBag(const CFeatureBag &other) : m_pImpl(new Impl(*other.m_pImpl)) {}
        CFeatureBag &CFeatureBag::operator=(const CFeatureBag &other)
        {
            // Guards against self-assignment. Contents are copied into the existing Impl, so
            // m_pImpl keeps its own allocation.
            if (this != &other)
                *m_pImpl = *other.m_pImpl;
            return *this;
        }
        CFeatureBag::~CFeatureBag() { delete m_pImpl; }

        void CFeatureBag::SetInfo(gcstring &Info) { m_pImpl->info = Info.ToStdString(); }

        // Appends unconditionally, without the storability checks and entry limit that StoreToBag
        // applies.
        void CFeatureBag::PersistFeature(IValue &item)
        {
            m_pImpl->lines.emplace_back(item.GetNode()->GetName().ToStdString(), item.ToString().ToStdString());
        }

        // Builds the new lines in a separate Impl and swaps them in only at the end, so an
        // exception escaping the loop leaves the old lines in place. Info is kept.
        int64_t CFeatureBag::StoreToBag(INodeMap *pNodeMap, const int MaxNumPersistSkriptEntries)
        {
            if (!pNodeMap)
                throw Exception(__LINE__, __FILE__, "StoreToBag", "The node map is null",
                                CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT);
            Impl fresh;
            fresh.info = m_pImpl->info;
            // A negative limit means no limit, by casting -1 to the largest size_t.
            const size_t limit = MaxNumPersistSkriptEntries < 0 ? static_cast<size_t>(-1)
                                                                 : static_cast<size_t>(MaxNumPersistSkriptEntries);
            // Tracks the value each selector will have during replay, so a selector line is
            // written only when its value changes.
            std::map<std::string, std::string> written; // selector values as the replay will have set them
            // Each selector's value after Restore, in first-seen order, used to put the selectors
            // back at the end of the replay.
            std::vector<std::pair<std::string, std::string>> finals;
            // Lines beyond the limit are dropped silently.
            auto add = [&](const std::string &name, const std::string &value) {
                if (fresh.lines.size() < limit)
                    fresh.lines.emplace_back(name, value);
            };
            for (INode *node : FeatureOrder(pNodeMap))
            {
                if (fresh.lines.size() >= limit)
                    break;
                if (!Storable(node))
                    continue;
                IValue *value = dynamic_cast<IValue *>(node);
                const std::string name = node->GetName().ToStdString();
                FeatureList_t selecting;
                node->GetSelectingFeatures(selecting);
                try
                {
                    // A feature with no selectors gets one line. If it is itself a selector, its
                    // value is recorded so later selector lines can be skipped when unchanged.
                    if (selecting.empty())
                    {
                        const std::string text = value->ToString().ToStdString();
                        add(name, text);
                        if (node->IsSelector())
                            written[name] = text;
                        continue;
                    }
                    // Steps through the selector combinations of this feature. SetFirst returning
                    // false means there is no combination to step through.
                    CSelectorSet set(node);
                    FeatureList_t selectors;
                    set.GetSelectorList(selectors);
                    bool stepped = false;
                    try
                    {
                        stepped = set.SetFirst();
                        // For each combination, selector values that differ from what the replay
                        // has already set are written first, then the feature's value.
                        for (bool more = stepped; more; more = set.SetNext(true))
                        {
                            for (size_t i = 0; i < selectors.size(); ++i)
                            {
                                const std::string sname = selectors[i]->GetNode()->GetName().ToStdString();
                                const std::string svalue = selectors[i]->ToString().ToStdString();
                                auto it = written.find(sname);
                                if (it == written.end() || it->second != svalue)
                                {
                                    add(sname, svalue);
                                    written[sname] = svalue;
                                }
                            }
                            // Access is checked again for each combination, since it may depend on
                            // the selectors. An inaccessible combination still writes its selector
                            // lines.
                            if (IsReadable(node) && IsWritable(node))
                                add(name, value->ToString().ToStdString());
                        }
                    }
                    catch (...)
                    {
                        // Selectors are restored before rethrowing, so the device is not left on
                        // another combination. The outer handler then drops only this feature.
                        set.Restore();
                        throw;
                    }
                    set.Restore();
                    // With no combination, the feature is stored once with the selectors as they
                    // are.
                    if (!stepped)
                    {
                        add(name, value->ToString().ToStdString());
                        continue;
                    }
                    // After Restore, each selector reads its original value. That value is
                    // recorded or updated, keeping one entry per selector in first-seen order.
                    for (size_t i = 0; i < selectors.size(); ++i)
                    {
                        const std::string sname = selectors[i]->GetNode()->GetName().ToStdString();
                        const std::string svalue = selectors[i]->ToString().ToStdString();
                        bool known = false;
                        for (auto &f : finals)
                            if (f.first == sname)
                            {
                                f.second = svalue;
                                known = true;
                            }
                        if (!known)
                            finals.emplace_back(sname, svalue);
                    }
                }
                catch (const Exception &)
                {
                    // A feature that cannot be read now is left out of the bag.
                }
            }
            // Leave the selectors as they were.
            for (auto &f : finals)
            {
                // A final selector line is added only where the replay's last value differs. For
                // example, if GainSelector started as "All" and the last combination wrote "Red",
                // "GainSelector All" is appended. These lines are still subject to the limit.
                auto it = written.find(f.first);
                if (it == written.end() || it->second != f.second)
                    add(f.first, f.second);
            }
            m_pImpl->lines.swap(fresh.lines);
            // Returns the number of lines kept, after the limit.
            return static_cast<int64_t>(m_pImpl->lines.size());
        }

        // Replays every line on each of up to four passes, since one write may make another
        // feature writable or valid. Only the last pass's errors are reported.
        bool CFeatureBag::LoadFromBag(INodeMap *pNodeMap, bool Verify, gcstring_vector *pErrorList)
        {
            if (!pNodeMap)
                throw Exception(__LINE__, __FILE__, "LoadFromBag", "The node map is null",
                                CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT);
            std::vector<std::string> errors;
            // Starts at the largest value, so the first pass never stops on the no-progress rule.
            size_t lastFailures = static_cast<size_t>(-1);
            for (int pass = 0; pass < 4; ++pass)
            {
                errors.clear();
                for (auto &line : m_pImpl->lines)
                {
                    const std::string &name = line.first;
                    // A missing node, a non-value node and a write failure each add one error, and
                    // the remaining lines are still tried.
                    INode *node = pNodeMap->GetNode(gcstring(name));
                    IValue *value = dynamic_cast<IValue *>(node);
                    if (!value)
                    {
                        errors.push_back("Feature '" + name + "' does not exist");
                        continue;
                    }
                    if (!IsWritable(node))
                    {
                        errors.push_back("Feature '" + name + "' is not writable");
                        continue;
                    }
                    try
                    {
                        value->FromString(gcstring(line.second), Verify);
                        if (Verify && IsReadable(node))
                        {
                            // The read-back is compared as text, so a value the device adjusts or
                            // formats differently counts as an error.
                            const std::string back = value->ToString(true, true).ToStdString();
                            if (back != line.second)
                                errors.push_back("Feature '" + name + "' reads back '" + back + "' after '" +
                                                 line.second + "' was written");
                        }
                    }
                    catch (const Exception &e)
                    {
                        errors.push_back("Feature '" + name + "': " + e.GetErrorMessage());
                    }
                }
                // Stops when there are no errors or the count did not drop. For example, 3 errors,
                // then 1, then 1 stops after the third pass.
                if (errors.empty() || errors.size() >= lastFailures)
                    break;
                lastFailures = errors.size();
            }
            // Appends to the caller's list without clearing it first.
            if (pErrorList)
                for (const std::string &e : errors)
                    pErrorList->push_back(gcstring(e));
            return errors.empty();
        }

        bool CFeatureBag::operator==(const CFeatureBag &FeatureBag) const
        {
            // Only the lines are compared. Info does not affect equality.
            return m_pImpl->lines == FeatureBag.m_pImpl->lines;
        }

        // Exposes the Impl pointer. The bag keeps ownership of it.
        void *CFeatureBag::GetFeatureBagHandle() { return m_pImpl; }

        gcstring CFeatureBag::ToString() const
        {
            std::ostringstream os;
            os << *this;
            return gcstring(os.str());
        }

        void CFeatureBag::FromString(const gcstring &Text)
        {
            std::istringstream is(Text.ToStdString());
            is >> *this;
        }

        std::ostream &operator<<(std::ostream &ostrm, const CFeatureBag &FeatureBag)
        {
            // Output is the header, an optional escaped info line, then one "name<TAB>escaped
            // value" line for each entry. Names are written unescaped.
            ostrm << kHeader << "\n";
            if (!FeatureBag.m_pImpl->info.empty())
                ostrm << "# Info: " << Escape(FeatureBag.m_pImpl->info) << "\n";
            for (auto &line : FeatureBag.m_pImpl->lines)
                ostrm << line.first << '\t' << Escape(line.second) << "\n";
            return ostrm;
        }

        std::istream &operator>>(std::istream &istrm, CFeatureBag &FeatureBag)
        {
            // Reads the whole stream into a fresh Impl and replaces the bag's contents only at the
            // end. The info line is recognized before the comment skip, because it also starts
            // with '#'.
            CFeatureBag::Impl fresh;
            std::string line;
            while (std::getline(istrm, line))
            {
                // Drops the carriage return of CRLF line ends.
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                if (line.compare(0, 8, "# Info: ") == 0)
                {
                    fresh.info = Unescape(line.substr(8));
                    continue;
                }
                if (line.empty() || line[0] == '#')
                    continue;
                const size_t tab = line.find('\t');
                // A line without a tab becomes a name with an empty value.
                if (tab == std::string::npos)
                    fresh.lines.emplace_back(line, std::string());
                else
                    fresh.lines.emplace_back(line.substr(0, tab), Unescape(line.substr(tab + 1)));
            }
            *FeatureBag.m_pImpl = std::move(fresh);
            // getline sets failbit when it hits end of input. Clearing failbit leaves eofbit set
            // and makes a complete read look successful.
            istrm.clear(istrm.rdstate() & ~std::ios::failbit);
            return istrm;
        }

        // Skips whole comment lines and bare line ends, stopping at the first other character,
        // which is left unread.
        std::istream &EatComments(std::istream &is)
        {
            while (is.good())
            {
                const int c = is.peek();
                if (c == '#')
                {
                    std::string skip;
                    std::getline(is, skip);
                }
                else if (c == '\n' || c == '\r')
                    is.get();
                else
                    break;
            }
            return is;
        }
    } // namespace GenApi
} // namespace Corvantis
