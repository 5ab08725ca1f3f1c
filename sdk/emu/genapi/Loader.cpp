// Device descriptions: file and ZIP reading (libzip), XML parsing (libxml2), building and
// linking the nodes of a map.

#include "Loader.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <unordered_set>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxslt/transform.h>
#include <libxslt/xsltutils.h>
#include <zip.h>

namespace Corvantis
{
    namespace GenApi
    {
        namespace engine
        {
            namespace
            {
                // Upper bound on a description's size, 256 << 20 bytes (256 MiB). ReadXmlFile
                // checks it after reading a plain file, and ReadAll checks it against the stated
                // entry size before anything is allocated.
                const size_t kMaxDescription = size_t(256) << 20;

                // Every load failure ends here. It wraps the code, file, source line and message
                // into an Exception named after "LoadXML" and never returns, so callers can use it
                // as the last statement of a path that would otherwise need a return value.
                [[noreturn]] void LoadError(int code, const std::string &file, int line, const std::string &msg)
                {
                    throw Exception(line, file.c_str(), "LoadXML", msg.c_str(), code);
                }

                // Deleter that lets a DocPtr free its libxml2 document when it leaves scope,
                // including while a LoadError thrown later is unwinding the stack.
                struct DocFree
                {
                    void operator()(xmlDoc *d) const { xmlFreeDoc(d); }
                };
                using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

                // Turns the in-memory text into a libxml2 tree. Network access is disabled and
                // libxml2's own error and warning output is suppressed, so the only report of a
                // failure is the LoadError built here from the parser's last error.
                DocPtr Parse(const XmlText &xml)
                {
                    // xmlCtxtReadMemory takes the length as an int, so text longer than INT_MAX is
                    // refused before the cast below can shorten it.
                    if (xml.text.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
                        LoadError(CORVANTIS_ERR_GENICAM_RUN_TIME, xml.name, 0, "The description is too large");
                    // Makes sure the library is initialised before a parser context is created.
                    xmlInitParser();
                    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
                    if (!ctxt)
                        LoadError(CORVANTIS_ERR_GENICAM_BAD_ALLOCATION, xml.name, 0, "Cannot create an XML parser");
                    // The description's name is passed as the document URL, which is where libxml2
                    // takes the file name for its error records.
                    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, xml.text.data(), static_cast<int>(xml.text.size()),
                                                      xml.name.c_str(), nullptr,
                                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
                    if (!doc)
                    {
                        // The context holds the last error, which gives the failing source line
                        // and libxml2's message for the exception text.
                        xmlErrorPtr err = xmlCtxtGetLastError(ctxt);
                        std::string msg = "The description " + xml.name + " is not well-formed XML";
                        int line = 0;
                        if (err && err->message)
                        {
                            std::string m = err->message;
                            while (!m.empty() && (m.back() == '\n' || m.back() == ' '))
                                m.pop_back();
                            line = err->line;
                            msg += " (line " + std::to_string(line) + ": " + m + ")";
                        }
                        // The context is owned by nothing else, so it is freed before LoadError
                        // throws; on success it is freed just below instead.
                        xmlFreeParserCtxt(ctxt);
                        LoadError(CORVANTIS_ERR_GENICAM_RUN_TIME, xml.name, line, msg);
                    }
                    xmlFreeParserCtxt(ctxt);
                    // From here the document is owned by the DocPtr, so every caller's error path
                    // frees it automatically.
                    return DocPtr(doc);
                }

                // Gives an empty string for a null node or a node without a name, so comparisons
                // against element names simply fail instead of crashing.
                std::string Name(const xmlNode *n) { return n && n->name ? reinterpret_cast<const char *>(n->name) : ""; }

                // Returns the attribute's value, or an empty string when it is absent; since an
                // empty value looks the same, callers that must tell the two apart use HasAttr
                // first, as pIndex's Offset and StandardNameSpace do.
                std::string Attr(const xmlNode *n, const char *name)
                {
                    // xmlGetProp returns a copy that the caller owns; it is copied into a
                    // std::string and released with xmlFree.
                    xmlChar *v = xmlGetProp(n, reinterpret_cast<const xmlChar *>(name));
                    if (!v)
                        return std::string();
                    std::string s = reinterpret_cast<const char *>(v);
                    xmlFree(v);
                    return s;
                }

                // True when the attribute exists at all, even with an empty value.
                bool HasAttr(const xmlNode *n, const char *name)
                {
                    return xmlHasProp(n, reinterpret_cast<const xmlChar *>(name)) != nullptr;
                }

                // Strips spaces, tabs, CR and LF at both ends; "  0x10\n" becomes "0x10", and an
                // empty or all-blank string becomes empty.
                std::string Trim(const std::string &s)
                {
                    size_t a = s.find_first_not_of(" \t\r\n");
                    if (a == std::string::npos)
                        return std::string();
                    size_t b = s.find_last_not_of(" \t\r\n");
                    return s.substr(a, b - a + 1);
                }

                // The text of an element and all of its descendants joined by libxml2, then
                // trimmed; property values are read this way, so surrounding line breaks in the
                // XML never reach the parsers.
                std::string Text(const xmlNode *n)
                {
                    xmlChar *v = xmlNodeGetContent(n);
                    if (!v)
                        return std::string();
                    std::string s = reinterpret_cast<const char *>(v);
                    xmlFree(v);
                    return Trim(s);
                }

                // Source line libxml2 recorded for the node, or 0 for a null node; error messages
                // use it.
                int Line(const xmlNode *n) { return n ? static_cast<int>(xmlGetLineNo(n)) : 0; }

                // Only element nodes count; text, comment and processing-instruction children are
                // skipped wherever this is used.
                bool IsElement(const xmlNode *n) { return n && n->type == XML_ELEMENT_NODE; }

                // The element names accepted as nodes at the top level or inside a Group. Names
                // here without a KindOf entry, such as ConfRom or TextDesc, still load, as generic
                // nodes; StructReg is expanded by Build.
                const std::set<std::string> &NodeElements()
                {
                    static const std::set<std::string> s = {
                        "Node",      "Category",      "Integer",   "IntReg",      "MaskedIntReg", "Float",
                        "FloatReg",  "Converter",     "IntConverter", "SwissKnife", "IntSwissKnife", "Boolean",
                        "Command",   "String",        "StringReg", "Register",    "Enumeration",  "Port",
                        "StructReg", "ConfRom",       "TextDesc",  "IntKey",      "AdvFeatureLock", "SmartFeature",
                        "DcamLock"};
                    return s;
                }

                // The node elements of a description, in document order (Groups flattened).
                void CollectNodes(xmlNode *parent, std::vector<xmlNode *> &out, const std::string &file)
                {
                    // Text and comment children are skipped, Group elements are entered
                    // recursively so nesting at any depth is flattened, and any other element name
                    // aborts the whole load with its source line.
                    for (xmlNode *c = parent->children; c; c = c->next)
                    {
                        if (!IsElement(c))
                            continue;
                        const std::string name = Name(c);
                        if (name == "Group")
                            CollectNodes(c, out, file);
                        else if (NodeElements().count(name))
                            out.push_back(c);
                        else
                            LoadError(CORVANTIS_ERR_GENICAM_PROPERTY, file, Line(c),
                                      "Unknown node type <" + name + "> in " + file + " at line " +
                                          std::to_string(Line(c)));
                    }
                }

                // The document must have a root element named RegisterDescription; with no root at
                // all Line gives 0 for the message.
                xmlNode *Root(xmlDoc *doc, const std::string &file)
                {
                    xmlNode *root = xmlDocGetRootElement(doc);
                    if (!root || Name(root) != "RegisterDescription")
                        LoadError(CORVANTIS_ERR_GENICAM_PROPERTY, file, Line(root),
                                  "The root element of " + file + " is not <RegisterDescription>");
                    return root;
                }

                // ---- building nodes

                struct Builder
                {
                    // The map being loaded.
                    MapCore &core;
                    // The description's name, quoted in every error message.
                    std::string file;
                    // Owns every Impl built, in creation order; Link, Graph and the commit in
                    // LoadDescription all walk this list, so that order is the order nodes reach
                    // the map.
                    std::vector<std::shared_ptr<Impl>> impls;
                    // Name to Impl lookup, pointing into impls; NewImpl fills it and rejects
                    // duplicates, and Resolve uses it to turn reference names into pointers.
                    std::unordered_map<std::string, Impl *> byName;
                    // Running counter; each new Impl takes the next value, so enum entries and
                    // generated address knives are numbered between the nodes around them.
                    size_t order = 0;

                    // Raises a property error prefixed with the node's name, the file and the
                    // source line of the offending element.
                    [[noreturn]] void Error(const Impl &n, int line, const std::string &msg)
                    {
                        LoadError(CORVANTIS_ERR_GENICAM_PROPERTY, file, line,
                                  "Node '" + n.name + "' (" + file + ", line " + std::to_string(line) + "): " + msg);
                    }

                    // Accepts an optional sign and either decimal or 0x/0X hexadecimal. Hex digits
                    // are read as unsigned and negated in unsigned arithmetic, so
                    // "0xFFFFFFFFFFFFFFFF" gives -1 and "-0x10" gives -16; decimal text goes to
                    // strtoll with its sign. Empty text, trailing characters or out-of-range
                    // values abort.
                    int64_t ParseInt(const Impl &n, const xmlNode *e, const std::string &text)
                    {
                        const char *s = text.c_str();
                        char *end = nullptr;
                        // strtoll and strtoull set errno only on failure, so it is cleared first
                        // for the ERANGE test below to mean this call.
                        errno = 0;
                        int64_t v;
                        bool neg = false;
                        const char *p = s;
                        // The consumed sign matters only to the hex branch; the decimal branch
                        // re-reads the text from its start, sign included.
                        if (*p == '-' || *p == '+')
                            neg = *p++ == '-';
                        if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
                        {
                            uint64_t u = std::strtoull(p + 2, &end, 16);
                            v = neg ? static_cast<int64_t>(0 - u) : static_cast<int64_t>(u);
                            // For "0x" with no digits strtoull leaves end just after the prefix;
                            // moving end back to the start makes the test below reject the text.
                            if (end == p + 2)
                                end = const_cast<char *>(s);
                        }
                        else
                            v = std::strtoll(s, &end, 10);
                        // Fails when nothing was read, when anything follows the number (e.g. "12
                        // px") or when the value does not fit, e.g. "9223372036854775808".
                        if (end == s || *end || errno == ERANGE)
                            Error(n, Line(e), "<" + Name(e) + "> '" + text + "' is not an integer");
                        return v;
                    }

                    // Only empty text or text with anything after the number is rejected; whatever
                    // strtod itself reads, such as "1e-3" or "inf", is accepted.
                    double ParseFloat(const Impl &n, const xmlNode *e, const std::string &text)
                    {
                        const char *s = text.c_str();
                        char *end = nullptr;
                        double v = std::strtod(s, &end);
                        if (end == s || *end)
                            Error(n, Line(e), "<" + Name(e) + "> '" + text + "' is not a number");
                        return v;
                    }

                    // Exact, case-sensitive spellings: "Yes", "true" and "1" are true, "No",
                    // "false" and "0" are false; "yes" or "TRUE" abort the load.
                    bool ParseYesNo(const Impl &n, const xmlNode *e, const std::string &text)
                    {
                        if (text == "Yes" || text == "true" || text == "1")
                            return true;
                        if (text == "No" || text == "false" || text == "0")
                            return false;
                        Error(n, Line(e), "<" + Name(e) + "> '" + text + "' is neither Yes nor No");
                    }

                    // Linear search through the allowed spellings with an exact, case-sensitive
                    // match; anything else aborts, naming the element and the value.
                    template <class E>
                    E ParseEnum(const Impl &n, const xmlNode *e, const std::string &text,
                                std::initializer_list<std::pair<const char *, E>> values)
                    {
                        for (auto &v : values)
                            if (text == v.first)
                                return v.second;
                        Error(n, Line(e), "<" + Name(e) + "> has the unknown value '" + text + "'");
                    }

                    // Stores only the target's name and the source line; the pointer is set by
                    // Resolve during Link, after every node exists, so a node may refer to one
                    // defined later in the file.
                    Ref MakeRef(const xmlNode *e, const std::string &text)
                    {
                        Ref r;
                        r.name = text;
                        r.line = Line(e);
                        return r;
                    }

                    // Creates and registers one Impl. The symbolic name starts equal to the node
                    // name (enum entries overwrite it), and an empty name or a name used before
                    // aborts; the duplicate test covers generated names such as Reg_Address0 and
                    // enum entry names as well.
                    Impl &NewImpl(Kind kind, const std::string &name, int line)
                    {
                        auto p = std::make_shared<Impl>();
                        p->kind = kind;
                        p->name = name;
                        p->line = line;
                        p->order = order++;
                        p->symbolic = name;
                        if (name.empty())
                            LoadError(CORVANTIS_ERR_GENICAM_PROPERTY, file, line,
                                      "A node without a Name attribute (" + file + ", line " + std::to_string(line) +
                                          ")");
                        if (byName.count(name))
                            LoadError(CORVANTIS_ERR_GENICAM_PROPERTY, file, line,
                                      "Node '" + name + "' is defined twice (" + file + ", line " +
                                          std::to_string(line) + ")");
                        byName[name] = p.get();
                        impls.push_back(p);
                        return *p;
                    }

                    // Maps an element name to its Kind; names without an entry, including the
                    // extra ones accepted by NodeElements, fall back to Kind::Node.
                    static Kind KindOf(const std::string &element)
                    {
                        static const std::unordered_map<std::string, Kind> kinds = {
                            {"Node", Kind::Node},
                            {"Category", Kind::Category},
                            {"Integer", Kind::Integer},
                            {"IntReg", Kind::IntReg},
                            {"MaskedIntReg", Kind::MaskedIntReg},
                            {"Float", Kind::Float},
                            {"FloatReg", Kind::FloatReg},
                            {"Converter", Kind::Converter},
                            {"IntConverter", Kind::IntConverter},
                            {"SwissKnife", Kind::SwissKnife},
                            {"IntSwissKnife", Kind::IntSwissKnife},
                            {"Boolean", Kind::Boolean},
                            {"Command", Kind::Command},
                            {"String", Kind::String},
                            {"StringReg", Kind::StringReg},
                            {"Register", Kind::Register},
                            {"Enumeration", Kind::Enumeration},
                            {"Port", Kind::Port},
                        };
                        auto it = kinds.find(element);
                        return it == kinds.end() ? Kind::Node : it->second;
                    }

                    // Records the element's raw text under its element name so PropertyText and
                    // HasSign can look it up later. A repeated element extends the first record
                    // with a tab, so two <pAddress> elements give "A\tB", and attributes are
                    // stored as name=value pairs separated by tabs, e.g. <pIndex Offset="4"> gives
                    // "Offset=4".
                    void AddProperty(Impl &n, const xmlNode *e, const std::string &text)
                    {
                        std::string attrs;
                        for (xmlAttr *a = e->properties; a; a = a->next)
                        {
                            if (!attrs.empty())
                                attrs += '\t';
                            attrs += reinterpret_cast<const char *>(a->name);
                            attrs += '=';
                            // The value is fetched again by name through Attr, which copies and
                            // frees libxml2's string.
                            attrs += Attr(e, reinterpret_cast<const char *>(a->name));
                        }
                        const std::string name = Name(e);
                        for (Property &p : n.properties)
                            if (p.name == name)
                            {
                                p.value += '\t' + text;
                                // Only elements that carry attributes add to the attribute text,
                                // joined with a tab when earlier ones exist.
                                if (!attrs.empty())
                                    p.attribute += (p.attribute.empty() ? "" : "\t") + attrs;
                                return;
                            }
                        n.properties.push_back(Property{name, text, attrs});
                    }

                    // One property element of a node. Returns false for an unknown element.
                    bool ApplyProperty(Impl &n, xmlNode *e)
                    {
                        // Trimmed text of the element, parsed below according to the element name
                        // and the node's kind.
                        const std::string name = Name(e);
                        const std::string text = Text(e);
                        // Decides whether Value, ValueIndexed, ValueDefault, Min, Max, Inc and
                        // ValidValueSet parse as doubles (Float, Converter, SwissKnife, FloatReg)
                        // or as integers, whose double copy is then set from the integer.
                        const bool isFloat = n.kind == Kind::Float || n.kind == Kind::Converter ||
                                             n.kind == Kind::SwissKnife || n.kind == Kind::FloatReg;
                        // Descriptive texts are kept exactly as written; a repeated element
                        // overwrites the earlier field value while AddProperty keeps both texts.
                        if (name == "ToolTip")
                            n.toolTip = text;
                        else if (name == "Description")
                            n.description = text;
                        else if (name == "DisplayName")
                            n.displayName = text;
                        else if (name == "DocuURL")
                            n.docuURL = text;
                        else if (name == "EventID")
                            n.eventID = text;
                        else if (name == "Unit")
                            n.unit = text;
                        else if (name == "Visibility")
                            n.visibility = ParseEnum<EVisibility>(
                                n, e, text,
                                {{"Beginner", Beginner}, {"Expert", Expert}, {"Guru", Guru}, {"Invisible", Invisible}});
                        else if (name == "IsDeprecated")
                            n.deprecated = ParseYesNo(n, e, text);
                        else if (name == "Streamable")
                            n.streamable = ParseYesNo(n, e, text);
                        else if (name == "PollingTime")
                            n.pollingTime = ParseInt(n, e, text);
                        else if (name == "Cachable")
                            n.cachable = ParseEnum<ECachingMode>(
                                n, e, text,
                                {{"NoCache", NoCache}, {"WriteThrough", WriteThrough}, {"WriteAround", WriteAround}});
                        else if (name == "ImposedAccessMode" || name == "AccessMode")
                        {
                            // Both access elements accept only RO, WO or RW; AccessMode sets the
                            // node's own mode and ImposedAccessMode the imposed one.
                            EAccessMode m = ParseEnum<EAccessMode>(n, e, text, {{"RO", RO}, {"WO", WO}, {"RW", RW}});
                            (name == "AccessMode" ? n.xmlAccess : n.imposedXml) = m;
                        }
                        else if (name == "pIsImplemented")
                            n.pIsImplemented = MakeRef(e, text);
                        else if (name == "pIsAvailable")
                            n.pIsAvailable = MakeRef(e, text);
                        else if (name == "pIsLocked")
                            n.pIsLocked = MakeRef(e, text);
                        else if (name == "pError")
                            n.pError = MakeRef(e, text);
                        else if (name == "pAlias")
                            n.pAlias = MakeRef(e, text);
                        else if (name == "pCastAlias")
                            n.pCastAlias = MakeRef(e, text);
                        else if (name == "pInvalidator")
                            n.pInvalidators.push_back(MakeRef(e, text));
                        else if (name == "pSelected")
                            n.pSelected.push_back(MakeRef(e, text));
                        else if (name == "pFeature")
                            n.pFeatures.push_back(MakeRef(e, text));
                        else if (name == "pBlockPolling" || name == "Extension" || name == "MergePriority" ||
                                 name == "ExposeStatic" || name == "IsLinear" || name == "SwapEndianess" ||
                                 name == "CacheChunkData" || name == "pChunkID")
                        {
                        }
                        else if (name == "ChunkID")
                            n.chunkID = text;
                        else if (name == "Value")
                        {
                            // Marks that the node holds its own value rather than taking it from a
                            // reference.
                            n.hasLocal = true;
                            // String values are kept verbatim, with no parsing.
                            if (n.kind == Kind::String)
                                n.sValue = text;
                            else if (n.kind == Kind::Boolean)
                            {
                                // The raw value is written once OnValue/OffValue are known.
                                n.sValue = text;
                            }
                            else if (n.kind == Kind::EnumEntry)
                                n.entryValue = ParseInt(n, e, text);
                            else if (isFloat)
                                n.fValue = ParseFloat(n, e, text);
                            else
                            {
                                // The double copy follows the integer so either form of the value
                                // is ready without converting.
                                n.iValue = ParseInt(n, e, text);
                                n.fValue = static_cast<double>(n.iValue);
                            }
                        }
                        else if (name == "pValue")
                            n.pValue = MakeRef(e, text);
                        else if (name == "pValueCopy")
                            n.pValueCopies.push_back(MakeRef(e, text));
                        else if (name == "pIndex")
                        {
                            // The optional Offset attribute is parsed as an integer and the
                            // optional pOffset attribute becomes a reference; an absent attribute
                            // leaves the field unchanged.
                            n.pIndex = MakeRef(e, text);
                            if (HasAttr(e, "Offset"))
                                n.indexOffset = ParseInt(n, e, Attr(e, "Offset"));
                            if (HasAttr(e, "pOffset"))
                                n.pIndexOffset = MakeRef(e, Attr(e, "pOffset"));
                        }
                        else if (name == "ValueIndexed" || name == "pValueIndexed")
                        {
                            // The Index attribute is required: when it is missing Attr gives an
                            // empty string, which ParseInt rejects.
                            IndexedValue v;
                            v.index = ParseInt(n, e, Attr(e, "Index"));
                            if (name == "pValueIndexed")
                                v.ref = MakeRef(e, text);
                            else
                            {
                                // A literal indexed value; the pValueIndexed form instead leaves
                                // the value to the referenced node.
                                v.hasLocal = true;
                                if (isFloat)
                                    v.d = ParseFloat(n, e, text);
                                else
                                {
                                    v.i = ParseInt(n, e, text);
                                    v.d = static_cast<double>(v.i);
                                }
                            }
                            // Entries keep document order, and a repeated Index adds another entry
                            // instead of replacing the first.
                            n.indexed.push_back(v);
                        }
                        else if (name == "ValueDefault" || name == "pValueDefault")
                        {
                            // The default used for indexes without an entry; the pValueDefault
                            // form stores only a reference.
                            n.hasIndexDefault = true;
                            if (name == "pValueDefault")
                                n.indexDefault.ref = MakeRef(e, text);
                            else if (isFloat)
                                n.indexDefault.d = ParseFloat(n, e, text);
                            else
                            {
                                n.indexDefault.i = ParseInt(n, e, text);
                                n.indexDefault.d = static_cast<double>(n.indexDefault.i);
                            }
                        }
                        else if (name == "Min" || name == "Max" || name == "Inc")
                        {
                            // Only one of the two parses runs, chosen by isFloat, so a float
                            // node's "1.5" is never handed to ParseInt.
                            const double d = isFloat ? ParseFloat(n, e, text) : 0.0;
                            const int64_t i = isFloat ? 0 : ParseInt(n, e, text);
                            if (name == "Min")
                            {
                                n.hasMin = true;
                                n.iMin = i;
                                n.fMin = isFloat ? d : static_cast<double>(i);
                            }
                            else if (name == "Max")
                            {
                                n.hasMax = true;
                                n.iMax = i;
                                n.fMax = isFloat ? d : static_cast<double>(i);
                            }
                            else
                            {
                                n.hasInc = true;
                                n.iInc = i;
                                n.fInc = isFloat ? d : static_cast<double>(i);
                                // For floats the test is !(d > 0), so 0, negative values and NaN
                                // are all refused; for integers zero and negatives are.
                                if ((isFloat && !(d > 0)) || (!isFloat && i <= 0))
                                    Error(n, Line(e), "<Inc> must be positive");
                            }
                        }
                        else if (name == "pMin")
                            n.pMin = MakeRef(e, text);
                        else if (name == "pMax")
                            n.pMax = MakeRef(e, text);
                        else if (name == "pInc")
                            n.pInc = MakeRef(e, text);
                        else if (name == "ValidValueSet")
                        {
                            // Semicolon-separated list; "1; 2;;4" gives 1, 2 and 4, since blanks
                            // around items are trimmed and empty items skipped. Values are
                            // appended, so several ValidValueSet elements add up.
                            std::stringstream ss(text);
                            std::string item;
                            while (std::getline(ss, item, ';'))
                            {
                                item = Trim(item);
                                if (item.empty())
                                    continue;
                                if (isFloat)
                                    n.fValidSet.push_back(ParseFloat(n, e, item));
                                else
                                    n.iValidSet.push_back(ParseInt(n, e, item));
                            }
                        }
                        else if (name == "Representation")
                            n.representation = ParseEnum<ERepresentation>(n, e, text,
                                                                          {{"Linear", Linear},
                                                                           {"Logarithmic", Logarithmic},
                                                                           {"Boolean", Boolean},
                                                                           {"PureNumber", PureNumber},
                                                                           {"HexNumber", HexNumber},
                                                                           {"IPV4Address", IPV4Address},
                                                                           {"MACAddress", MACAddress}});
                        else if (name == "DisplayNotation")
                            n.displayNotation = ParseEnum<EDisplayNotation>(
                                n, e, text, {{"Automatic", fnAutomatic}, {"Fixed", fnFixed}, {"Scientific", fnScientific}});
                        else if (name == "DisplayPrecision")
                            n.displayPrecision = ParseInt(n, e, text);
                        else if (name == "OnValue")
                            n.onValue = ParseInt(n, e, text);
                        else if (name == "OffValue")
                            n.offValue = ParseInt(n, e, text);
                        else if (name == "CommandValue")
                            n.commandValue = ParseInt(n, e, text);
                        else if (name == "pCommandValue")
                            n.pCommandValue = MakeRef(e, text);
                        else if (name == "Address")
                            n.address = static_cast<int64_t>(static_cast<uint64_t>(n.address) +
                                                             static_cast<uint64_t>(ParseInt(n, e, text)));
                        else if (name == "pAddress")
                            n.pAddresses.push_back(MakeRef(e, text));
                        else if (name == "Length")
                            n.length = ParseInt(n, e, text);
                        else if (name == "pLength")
                            n.pLength = MakeRef(e, text);
                        else if (name == "pPort")
                            n.pPort = MakeRef(e, text);
                        else if (name == "Sign")
                            n.sign = ParseEnum<ESign>(n, e, text, {{"Signed", Signed}, {"Unsigned", Unsigned}});
                        else if (name == "Endianess")
                            n.endianess = ParseEnum<EEndianess>(n, e, text,
                                                                {{"LittleEndian", LittleEndian}, {"BigEndian", BigEndian}});
                        else if (name == "LSB")
                        {
                            // Setting either bound marks the register as masked; Link later checks
                            // both bounds against the register's width.
                            n.lsb = static_cast<int>(ParseInt(n, e, text));
                            n.masked = true;
                        }
                        else if (name == "MSB")
                        {
                            n.msb = static_cast<int>(ParseInt(n, e, text));
                            n.masked = true;
                        }
                        else if (name == "Bit")
                        {
                            // A single Bit sets both bounds, so the field is one bit wide.
                            n.lsb = n.msb = static_cast<int>(ParseInt(n, e, text));
                            n.masked = true;
                        }
                        else if (name == "Slope")
                            n.slope = ParseEnum<ESlope>(n, e, text,
                                                        {{"Increasing", Increasing},
                                                         {"Decreasing", Decreasing},
                                                         {"Varying", Varying},
                                                         {"Automatic", Automatic}});
                        else if (name == "Formula" || name == "FormulaTo" || name == "FormulaFrom")
                        {
                            // Compiled once the variables are known.
                            AddProperty(n, e, text);
                            // Formula texts are compiled only after every variable is known;
                            // returning here skips the AddProperty at the end, so the text is
                            // recorded exactly once.
                            return true;
                        }
                        else if (name == "pVariable" || name == "Constant" || name == "Expression")
                        {
                            // Every variable, constant and expression needs a Name attribute,
                            // which is how formula text refers to it.
                            Impl::Variable v;
                            v.name = Attr(e, "Name");
                            if (v.name.empty())
                                Error(n, Line(e), "<" + name + "> needs a Name attribute");
                            // A pVariable stores a reference that Link resolves and checks for a
                            // numeric target.
                            if (name == "pVariable")
                                v.ref = MakeRef(e, text);
                            else if (name == "Constant")
                            {
                                v.isConstant = true;
                                // Integer unless the text holds '.', 'e' or 'E', but a "0x" prefix
                                // always means integer because hex digits can contain 'e': "0x1E"
                                // gives Int 30, "2.5" gives Float 2.5 and "1e3" gives Float 1000.
                                const bool integer = text.find_first_of(".eE") == std::string::npos ||
                                                     text.compare(0, 2, "0x") == 0;
                                v.constant = integer ? Num::Int(ParseInt(n, e, text)) : Num::Float(ParseFloat(n, e, text));
                            }
                            else
                            {
                                // The expression's variable is added now, keeping its place among
                                // the variables, with a placeholder value of 0.
                                v.isExpression = true;
                                v.constant = Num::Int(0);
                                // The text is compiled with the formulas.
                                v.expression = Formula();
                                AddProperty(n, e, text);
                                n.variables.push_back(v);
                                // The text is queued per node in the same order the expression
                                // variables were added, so CompileFormulas can pair the k-th
                                // expression variable with the k-th text.
                                expressionTexts[&n].push_back(text);
                                // Returning here keeps the variable from being added a second time
                                // below and the property from being recorded twice.
                                return true;
                            }
                            n.variables.push_back(v);
                        }
                        else if (name == "MaxLength")
                            n.maxLength = ParseInt(n, e, text);
                        else if (name == "NumericValue")
                        {
                            n.numericValue = ParseFloat(n, e, text);
                            n.hasNumericValue = true;
                        }
                        else if (name == "Symbolic")
                            n.symbolic = text;
                        else if (name == "IsSelfClearing")
                            n.selfClearing = ParseYesNo(n, e, text);
                        else
                            return false;
                        // Every other handled element, including the ignored ones, is kept as a
                        // raw property as well.
                        AddProperty(n, e, text);
                        return true;
                    }

                    // Per node, the texts of its Expression elements in document order, read back
                    // by CompileFormulas.
                    std::unordered_map<Impl *, std::vector<std::string>> expressionTexts;

                    // Applies each element child of element to n, except those whose names are in
                    // skip; an element ApplyProperty does not know aborts with its source line.
                    void ApplyAll(Impl &n, xmlNode *element, const std::set<std::string> &skip)
                    {
                        for (xmlNode *c = element->children; c; c = c->next)
                        {
                            if (!IsElement(c) || skip.count(Name(c)))
                                continue;
                            if (!ApplyProperty(n, c))
                                Error(n, Line(c), "unknown element <" + Name(c) + ">");
                        }
                    }

                    // Turns one top-level element into Impls: a StructReg becomes one masked
                    // register per StructEntry and no node of its own, an Enumeration also creates
                    // one node per EnumEntry, and a register also creates one node per inline
                    // IntSwissKnife.
                    void Build(xmlNode *e)
                    {
                        const std::string element = Name(e);
                        const std::string name = Attr(e, "Name");
                        // Only the exact value "Standard" counts; a missing or different NameSpace
                        // attribute means Custom.
                        const ENameSpace ns = Attr(e, "NameSpace") == "Standard" ? Standard : Custom;
                        if (element == "StructReg")
                        {
                            // Each StructEntry is a masked integer register over the shared register.
                            bool any = false;
                            for (xmlNode *c = e->children; c; c = c->next)
                            {
                                if (!IsElement(c) || Name(c) != "StructEntry")
                                    continue;
                                any = true;
                                // Each entry first takes the StructReg's shared children, then its
                                // own, so for single-valued fields the entry's value wins, while
                                // list and additive properties such as pAddress and Address
                                // combine both.
                                Impl &n = NewImpl(Kind::MaskedIntReg, Attr(c, "Name"), Line(c));
                                n.nameSpace = Attr(c, "NameSpace") == "Standard" ? Standard : ns;
                                // Read-only is set before any children are applied, so an
                                // AccessMode element can still change it.
                                n.xmlAccess = RO;
                                n.properties.push_back(Property{"Name", n.name, ""});
                                // The StructEntry children themselves and Comment elements are not
                                // applied to each entry as shared properties.
                                ApplyAll(n, e, {"StructEntry", "Comment"});
                                ApplyAll(n, c, {});
                                // Set again after the entry's children are applied, so an entry is
                                // masked whether or not it gave Bit, LSB or MSB.
                                n.masked = true;
                                // Entries are grouped under the StructReg's name; Graph makes
                                // every entry of a group depend on the others.
                                structGroups[name].push_back(&n);
                            }
                            // A StructReg without any StructEntry aborts the load.
                            if (!any)
                                LoadError(CORVANTIS_ERR_GENICAM_PROPERTY, file, Line(e),
                                          "StructReg (" + file + ", line " + std::to_string(Line(e)) +
                                              ") has no StructEntry");
                            return;
                        }
                        // Unlisted element names become Kind::Node.
                        const Kind kind = KindOf(element);
                        Impl &n = NewImpl(kind, name, Line(e));
                        n.nameSpace = ns;
                        // The node name is recorded as its first property, the same way
                        // StructEntry and EnumEntry nodes record theirs.
                        n.properties.push_back(Property{"Name", n.name, ""});
                        // Registers default to read-only before their children are applied, so an
                        // AccessMode element overrides it.
                        if (n.IsRegister())
                            n.xmlAccess = RO;
                        // Numbers the address knives written inline in a register: Reg_Address0,
                        // Reg_Address1 and so on.
                        int inlineAddress = 0;
                        for (xmlNode *c = e->children; c; c = c->next)
                        {
                            if (!IsElement(c))
                                continue;
                            const std::string cname = Name(c);
                            if (kind == Kind::Enumeration && cname == "EnumEntry")
                            {
                                // Entry nodes are named EnumEntry_<Enumeration>_<Symbolic>; the symbolic
                                // name defaults to the part after that prefix.
                                const std::string entryName = Attr(c, "Name");
                                // E.g. Enumeration "Mode" with entry "EnumEntry_Mode_Off" gets the
                                // symbolic name "Off", while "Off" or "EnumEntry_Mode_" keep the
                                // full name; a Symbolic element applied next still overrides it.
                                const std::string prefix = "EnumEntry_" + name + "_";
                                Impl &entry = NewImpl(Kind::EnumEntry, entryName, Line(c));
                                entry.symbolic = entryName.compare(0, prefix.size(), prefix) == 0 &&
                                                         entryName.size() > prefix.size()
                                                     ? entryName.substr(prefix.size())
                                                     : entryName;
                                entry.nameSpace = Attr(c, "NameSpace") == "Standard" ? Standard : ns;
                                entry.properties.push_back(Property{"Name", entry.name, ""});
                                ApplyAll(entry, c, {});
                                // An entry's <Value> fills entryValue and sets hasLocal; the flag
                                // is then cleared, so no entry node ends up with hasLocal set.
                                if (entry.hasLocal)
                                    entry.hasLocal = false;
                                // The Enumeration lists its entries by name like any other
                                // reference; Link resolves them and sets each entry's parentEnum.
                                Ref r;
                                r.name = entry.name;
                                r.line = Line(c);
                                n.entries.push_back(r);
                                continue;
                            }
                            // The inline knife becomes an invisible node of its own and is listed
                            // in pAddresses exactly like a <pAddress> element would be; a
                            // generated name that is already taken aborts in NewImpl.
                            if (n.IsRegister() && cname == "IntSwissKnife")
                            {
                                // An address term given inline.
                                const std::string sub = name + "_Address" + std::to_string(inlineAddress++);
                                Impl &k = NewImpl(Kind::IntSwissKnife, sub, Line(c));
                                k.visibility = Invisible;
                                ApplyAll(k, c, {});
                                Ref r;
                                r.name = sub;
                                r.line = Line(c);
                                n.pAddresses.push_back(r);
                                continue;
                            }
                            // Everything else is a property of the node; an EnumEntry outside an
                            // Enumeration also ends up here and is refused as unknown.
                            if (!ApplyProperty(n, c))
                                Error(n, Line(c), "unknown element <" + cname + ">");
                        }
                    }

                    // StructReg name to the masked registers built from its entries.
                    std::unordered_map<std::string, std::vector<Impl *>> structGroups;

                    // An unset reference returns null without error. An unknown name aborts,
                    // quoting the reference's own source line or the node's when that is 0;
                    // otherwise the pointer is stored in the Ref and returned.
                    Impl *Resolve(Impl &n, Ref &r, const char *what)
                    {
                        if (!r)
                            return nullptr;
                        auto it = byName.find(r.name);
                        if (it == byName.end())
                            Error(n, r.line ? r.line : n.line,
                                  std::string("<") + what + "> refers to the unknown node '" + r.name + "'");
                        r.p = it->second;
                        return r.p;
                    }

                    // Checks only references that were resolved; the target must have a numeric
                    // value, which here means a numeric integer or float node, a Boolean, an
                    // Enumeration or a Command.
                    void RequireNumeric(Impl &n, Ref &r, const char *what)
                    {
                        if (!r.p)
                            return;
                        const Impl &t = *r.p;
                        if (!(t.IsNumericInt() || t.IsNumericFloat() || t.kind == Kind::Boolean ||
                              t.kind == Kind::Enumeration || t.kind == Kind::Command))
                            Error(n, r.line, std::string("<") + what + "> refers to '" + t.name + "', a " +
                                                 KindName(t.kind) + " node without a numeric value");
                    }

                    // Runs once after every Build, so every name exists. For each node it resolves
                    // all references, checks their targets' kinds, checks required properties and
                    // fills defaults; then it compiles all formulas and finally rejects value
                    // cycles, which needs the resolved pointers.
                    void Link()
                    {
                        for (auto &sp : impls)
                        {
                            Impl &n = *sp;
                            // Single references; each unknown name aborts, whether or not the
                            // reference carries a value.
                            for (Ref *r : {&n.pIsImplemented, &n.pIsAvailable, &n.pIsLocked, &n.pError, &n.pAlias,
                                           &n.pCastAlias, &n.pValue, &n.pIndex, &n.pMin, &n.pMax, &n.pInc,
                                           &n.pCommandValue, &n.pIndexOffset, &n.pLength, &n.pPort,
                                           &n.indexDefault.ref})
                                Resolve(n, *r, "reference");
                            // List references, including the Enumeration's entries, whose pointers
                            // are needed a few steps below.
                            for (auto *list : {&n.pInvalidators, &n.pSelected, &n.pFeatures, &n.pValueCopies,
                                               &n.pAddresses, &n.entries})
                                for (Ref &r : *list)
                                    Resolve(n, r, "reference");
                            for (IndexedValue &v : n.indexed)
                                Resolve(n, v.ref, "pValueIndexed");
                            for (Impl::Variable &v : n.variables)
                                Resolve(n, v.ref, "pVariable");

                            // pValue is checked separately below because string nodes accept
                            // string targets; pAlias, pCastAlias, pError and pPort are not
                            // required to be numeric.
                            for (Ref *r : {&n.pIsImplemented, &n.pIsAvailable, &n.pIsLocked, &n.pIndex, &n.pMin, &n.pMax,
                                           &n.pInc, &n.pCommandValue, &n.pIndexOffset, &n.pLength, &n.indexDefault.ref})
                                RequireNumeric(n, *r, "reference");
                            for (Ref &r : n.pAddresses)
                                RequireNumeric(n, r, "pAddress");
                            for (IndexedValue &v : n.indexed)
                                RequireNumeric(n, v.ref, "pValueIndexed");
                            for (Impl::Variable &v : n.variables)
                                RequireNumeric(n, v.ref, "pVariable");
                            // A port reference must name a node created from a <Port> element.
                            if (n.pPort.p && n.pPort.p->kind != Kind::Port)
                                Error(n, n.pPort.line, "<pPort> refers to '" + n.pPort.name + "', which is no Port");
                            // A string node takes its value from another String or StringReg;
                            // every other node needs a numeric pValue target.
                            if (n.kind == Kind::String || n.kind == Kind::StringReg)
                            {
                                if (n.pValue.p && n.pValue.p->kind != Kind::String && n.pValue.p->kind != Kind::StringReg)
                                    Error(n, n.pValue.line, "<pValue> refers to '" + n.pValue.name + "', which is no string");
                            }
                            else
                                RequireNumeric(n, n.pValue, "pValue");

                            // Required properties.
                            switch (n.kind)
                            {
                            case Kind::Converter:
                            case Kind::IntConverter:
                                // A converter without pValue has nothing to convert and aborts.
                                if (!n.pValue.p)
                                    Error(n, n.line, "a converter needs <pValue>");
                                break;
                            case Kind::IntReg:
                            case Kind::MaskedIntReg:
                            case Kind::FloatReg:
                            case Kind::StringReg:
                            case Kind::Register:
                                // A register needs either a fixed positive Length or a pLength
                                // reference.
                                if (n.length <= 0 && !n.pLength.p)
                                    Error(n, n.line, "a register needs a positive <Length>");
                                // Fixed lengths are checked here: an integer register may be 1 to
                                // 8 bytes and a float register 4 or 8; a register with pLength
                                // skips these checks.
                                if ((n.kind == Kind::IntReg || n.kind == Kind::MaskedIntReg) && !n.pLength.p &&
                                    n.length > 8)
                                    Error(n, n.line, "an integer register must be 1 to 8 bytes long");
                                if (n.kind == Kind::FloatReg && !n.pLength.p && n.length != 4 && n.length != 8)
                                    Error(n, n.line, "a float register must be 4 or 8 bytes long");
                                if (n.kind == Kind::MaskedIntReg)
                                {
                                    if (!n.masked)
                                        Error(n, n.line, "a masked register needs <Bit> or <LSB>/<MSB>");
                                    // E.g. Length 4 gives 32 bits, so LSB and MSB must lie in
                                    // 0..31; with pLength the length is not known yet and only
                                    // negative bounds are refused.
                                    const int bits = static_cast<int>(n.length * 8);
                                    if (n.lsb < 0 || n.msb < 0 || (!n.pLength.p && (n.lsb >= bits || n.msb >= bits)))
                                        Error(n, n.line, "the bit field lies outside the register");
                                    // HasSign tells whether a Sign element was given at all;
                                    // without one a masked register is unsigned.
                                    if (!HasSign(n))
                                        n.sign = Unsigned;
                                }
                                break;
                            default:
                                break;
                            }
                            // A plain IntReg without a Sign element is unsigned too.
                            if (n.kind == Kind::IntReg && !HasSign(n))
                                n.sign = Unsigned;
                            // Converted here because OnValue and OffValue may come after Value in
                            // the element. "true", "True" and "1" take onValue, "false", "False"
                            // and "0" take offValue, so with OnValue 5 a Value of "1" stores 5;
                            // any other text, "Yes" included, aborts.
                            if (n.kind == Kind::Boolean && n.hasLocal)
                            {
                                const std::string &t = n.sValue;
                                if (t == "true" || t == "True" || t == "1")
                                    n.iValue = n.onValue;
                                else if (t == "false" || t == "False" || t == "0")
                                    n.iValue = n.offValue;
                                else
                                    Error(n, n.line, "<Value> '" + t + "' is no boolean");
                                // The text is dropped once converted; the Boolean keeps only the
                                // integer.
                                n.sValue.clear();
                            }
                            // Every entry pointer is set, because the entries were resolved
                            // earlier in this iteration and an unknown one would already have
                            // aborted.
                            if (n.kind == Kind::Enumeration)
                                for (Ref &r : n.entries)
                                    r.p->parentEnum = &n;
                            // A Command with neither a Value nor a pValue holds its own value.
                            if (n.kind == Kind::Command && !n.hasLocal && !n.pValue.p)
                                n.hasLocal = true;
                            // Strings held by the map itself are bounded.
                            if (n.kind == Kind::String && n.maxLength < 0)
                                n.maxLength = std::max<int64_t>(65535, static_cast<int64_t>(n.sValue.size()));
                        }
                        // Formulas are compiled only now, after every variable of every node has
                        // been resolved and checked.
                        CompileFormulas();
                        // Cycles are checked last, when every pointer the value references use is
                        // set.
                        CheckCycles();
                    }

                    // True only when a Sign element was recorded, which separates a Sign that was
                    // given from the field's default.
                    static bool HasSign(const Impl &n)
                    {
                        for (const Property &p : n.properties)
                            if (p.name == "Sign")
                                return true;
                        return false;
                    }

                    // Raw recorded text of a property, tab-joined when the element was repeated,
                    // or empty when it is absent, so an empty formula element counts as missing.
                    std::string PropertyText(const Impl &n, const char *name)
                    {
                        for (const Property &p : n.properties)
                            if (p.name == name)
                                return p.value;
                        return std::string();
                    }

                    // Compiles the formulas of converters and SwissKnifes; the Int kinds compile
                    // with integer arithmetic, the others with floating point.
                    void CompileFormulas()
                    {
                        for (auto &sp : impls)
                        {
                            Impl &n = *sp;
                            const bool converter = n.kind == Kind::Converter || n.kind == Kind::IntConverter;
                            const bool knife = n.kind == Kind::SwissKnife || n.kind == Kind::IntSwissKnife;
                            if (!converter && !knife)
                                continue;
                            const bool integer = n.kind == Kind::IntConverter || n.kind == Kind::IntSwissKnife;
                            if (converter)
                            {
                                // FROM and TO are appended after the declared variables with no
                                // reference, constant or expression, so in a converter they always
                                // take the last two slots, FROM first.
                                for (const char *special : {"FROM", "TO"})
                                {
                                    Impl::Variable v;
                                    v.name = special;
                                    n.variables.push_back(v);
                                }
                            }
                            // Expressions may use the variables and the expressions before them.
                            size_t expr = 0;
                            // Expression i may use only the variables before it, earlier
                            // expressions included; because FROM and TO were appended last, a
                            // converter's expressions cannot name them.
                            for (size_t i = 0; i < n.variables.size(); ++i)
                            {
                                Impl::Variable &v = n.variables[i];
                                if (!v.isExpression)
                                    continue;
                                // The k-th expression variable takes the k-th queued text of this
                                // node.
                                const std::string &text = expressionTexts[&n].at(expr++);
                                Compile(n, v.expression, text, integer, i);
                            }
                            if (knife)
                            {
                                const std::string text = PropertyText(n, "Formula");
                                // A SwissKnife with no Formula element, or an empty one, aborts.
                                if (text.empty())
                                    Error(n, n.line, "a SwissKnife needs a <Formula>");
                                // The main formula sees every variable.
                                Compile(n, n.formula, text, integer, n.variables.size());
                            }
                            else
                            {
                                const std::string to = PropertyText(n, "FormulaTo");
                                const std::string from = PropertyText(n, "FormulaFrom");
                                // Both directions are required; either one missing aborts.
                                if (to.empty() || from.empty())
                                    Error(n, n.line, "a converter needs <FormulaTo> and <FormulaFrom>");
                                // Both directions share the same variables, FROM and TO included.
                                Compile(n, n.formulaTo, to, integer, n.variables.size());
                                Compile(n, n.formulaFrom, from, integer, n.variables.size());
                            }
                        }
                    }

                    // Compiles one formula with a resolver that maps a name to its index in
                    // n.variables, which becomes the slot the formula reads. A FormulaError is
                    // reported against the node's own source line; other exceptions pass through
                    // unchanged.
                    void Compile(Impl &n, Formula &f, const std::string &text, bool integer, size_t visible)
                    {
                        try
                        {
                            f.Compile(
                                text,
                                [&](const std::string &name) -> int {
                                    // The first match among the visible variables wins, so a
                                    // repeated variable name always means its earliest
                                    // declaration.
                                    for (size_t i = 0; i < n.variables.size() && i < visible; ++i)
                                        if (n.variables[i].name == name)
                                            return static_cast<int>(i);
                                    // When compiling an expression, a name not found among the
                                    // earlier variables is no variable at all.
                                    if (visible < n.variables.size())
                                        return -1;
                                    for (size_t i = 0; i < n.variables.size(); ++i)
                                        if (n.variables[i].name == name && !n.variables[i].isExpression)
                                            return static_cast<int>(i);
                                    return -1;
                                },
                                integer);
                        }
                        catch (const FormulaError &e)
                        {
                            Error(n, n.line, e.what());
                        }
                    }

                    // Value references must not form cycles: a read would never end.
                    void CheckCycles()
                    {
                        // Nodes absent from the map are unvisited: operator[] creates them with
                        // state 0.
                        std::unordered_map<Impl *, int> state; // 1 visiting, 2 done
                        std::vector<Impl *> path;
                        std::function<void(Impl *)> visit = [&](Impl *n) {
                            int &s = state[n];
                            if (s == 2)
                                return;
                            // Meeting a node that is still being visited closes a cycle; the path
                            // from its first occurrence is reported, e.g. "A -> B -> A".
                            if (s == 1)
                            {
                                std::string cycle;
                                auto it = std::find(path.begin(), path.end(), n);
                                for (; it != path.end(); ++it)
                                    cycle += (*it)->name + " -> ";
                                cycle += n->name;
                                Error(*n, n->line, "is part of a reference cycle: " + cycle);
                            }
                            // Bounds the recursion: a chain deeper than 4096 nodes aborts even
                            // without a cycle.
                            if (path.size() > 4096)
                                Error(*n, n->line, "reference chain is too deep");
                            s = 1;
                            path.push_back(n);
                            // Limits are left out, so range references that point back, as between
                            // Width and OffsetX, are allowed.
                            for (Impl *c : ValueRefs(*n, false))
                                visit(c);
                            path.pop_back();
                            state[n] = 2;
                        };
                        // Every node is a starting point, so parts of the graph that no other node
                        // reaches are checked too; finished nodes return at once.
                        for (auto &sp : impls)
                            visit(sp.get());
                    }

                    // The nodes a node's value is read from; with limits, also those of its range
                    // (which may refer back to it, as Width and OffsetX do).
                    static std::vector<Impl *> ValueRefs(Impl &n, bool limits = true)
                    {
                        // Value references only: pIsImplemented, pIsAvailable, pIsLocked, ports,
                        // aliases and enum entries are not included; Graph adds some of them
                        // separately.
                        std::vector<Impl *> out;
                        for (Impl *p : {n.pValue.p, n.pIndex.p, n.pCommandValue.p, n.pIndexOffset.p, n.pLength.p,
                                        n.indexDefault.ref.p})
                            if (p)
                                out.push_back(p);
                        if (limits)
                            for (Impl *p : {n.pMin.p, n.pMax.p, n.pInc.p})
                                if (p)
                                    out.push_back(p);
                        for (const IndexedValue &v : n.indexed)
                            if (v.ref.p)
                                out.push_back(v.ref.p);
                        for (const Impl::Variable &v : n.variables)
                            if (v.ref.p)
                                out.push_back(v.ref.p);
                        for (const Ref &r : n.pAddresses)
                            if (r.p)
                                out.push_back(r.p);
                        return out;
                    }

                    // Invalidation links, parents, selectors, caching and the feature tree.
                    void Graph()
                    {
                        // Records that a change of from affects to: self-links and duplicates are
                        // skipped, as is a null end.
                        auto depend = [](Impl *from, Impl *to) {
                            if (from && to && from != to &&
                                std::find(from->dependents.begin(), from->dependents.end(), to) == from->dependents.end())
                                from->dependents.push_back(to);
                        };
                        // Adds p to the child's parents once; a null child is skipped.
                        auto parent = [](Impl *child, Impl *p) {
                            if (child && std::find(child->parents.begin(), child->parents.end(), p) == child->parents.end())
                                child->parents.push_back(p);
                        };
                        for (auto &sp : impls)
                        {
                            Impl &n = *sp;
                            // Every node a node reads, range references and state references
                            // included, gets it as a dependent and as a parent.
                            std::vector<Impl *> refs = ValueRefs(n);
                            for (Impl *p : {n.pIsImplemented.p, n.pIsAvailable.p, n.pIsLocked.p})
                                if (p)
                                    refs.push_back(p);
                            // Each entry gets its Enumeration as dependent and parent; the
                            // pointers are set because Link resolved every entry.
                            for (const Ref &r : n.entries)
                                refs.push_back(r.p);
                            for (Impl *r : refs)
                            {
                                depend(r, &n);
                                parent(r, &n);
                            }
                            // Ports, aliases, error nodes, features and value copies get the node
                            // as a parent only; a change of them invalidates nothing.
                            for (Impl *p : {n.pPort.p, n.pAlias.p, n.pCastAlias.p, n.pError.p})
                                parent(p, &n);
                            for (const Ref &r : n.pFeatures)
                                parent(r.p, &n);
                            for (const Ref &r : n.pValueCopies)
                                parent(r.p, &n);
                            // A listed invalidator makes n a dependent of that node.
                            for (const Ref &r : n.pInvalidators)
                                depend(r.p, &n);
                            // The direction is reversed here: a change of the selecting node n
                            // affects each node it selects, and the selected node records its
                            // selector in its selecting list.
                            for (const Ref &r : n.pSelected)
                            {
                                depend(&n, r.p);
                                if (std::find(r.p->selecting.begin(), r.p->selecting.end(), &n) == r.p->selecting.end())
                                    r.p->selecting.push_back(&n);
                            }
                        }
                        // Entries of one StructReg share a register.
                        for (auto &g : structGroups)
                            for (Impl *a : g.second)
                                for (Impl *b : g.second)
                                    depend(a, b);
                        // Caching: registers keep their own mode; other nodes take the least
                        // cachable mode of the nodes their value comes from.
                        for (auto &sp : impls)
                            sp->effectiveCaching = sp->IsRegister() ? sp->cachable : WriteThrough;
                        // Repeated until nothing changes, so a mode passes through chains of
                        // non-register nodes of any length whatever their order in impls.
                        for (bool changed = true; changed;)
                        {
                            changed = false;
                            for (auto &sp : impls)
                            {
                                Impl &n = *sp;
                                if (n.IsRegister())
                                    continue;
                                ECachingMode m = WriteThrough;
                                // Each source's effective mode is combined with the value built so
                                // far, starting from WriteThrough.
                                for (Impl *r : ValueRefs(n))
                                    m = Combine(m, r->effectiveCaching);
                                // A node polled with a positive PollingTime, other than a command,
                                // is combined with WriteThrough as well.
                                if (n.pollingTime > 0 && n.kind != Kind::Command)
                                    m = Combine(m, WriteThrough);
                                if (m != n.effectiveCaching)
                                {
                                    n.effectiveCaching = m;
                                    changed = true;
                                }
                            }
                        }
                        // Runs only once every node's effective caching mode is final.
                        ComputeAccessCacheable(impls);

                        // Features: everything reachable from the Root category, or listed by any
                        // category when there is no Root.
                        auto root = byName.find("Root");
                        // The start is the node named Root when one exists, whatever its kind;
                        // otherwise every Category is a start.
                        std::vector<Impl *> stack;
                        if (root != byName.end())
                            stack.push_back(root->second);
                        else
                            for (auto &sp : impls)
                                if (sp->kind == Kind::Category)
                                    stack.push_back(sp.get());
                        std::unordered_set<Impl *> seen;
                        while (!stack.empty())
                        {
                            Impl *c = stack.back();
                            stack.pop_back();
                            // A node already seen is skipped, so categories listing each other or
                            // one feature listed twice end the walk.
                            if (!seen.insert(c).second)
                                continue;
                            c->isFeature = true;
                            for (const Ref &r : c->pFeatures)
                                if (r.p)
                                    stack.push_back(r.p);
                        }
                    }
                };

                // Chooses the public node class for each kind: the Int converters and knives
                // become integer nodes, the float ones float nodes, both integer register kinds
                // share one class, and Node and Port become plain nodes, as does any value outside
                // the switch.
                std::unique_ptr<Node> MakeHome(Kind kind)
                {
                    switch (kind)
                    {
                    case Kind::Category:
                        return std::unique_ptr<Node>(new CategoryNode);
                    case Kind::Integer:
                    case Kind::IntConverter:
                    case Kind::IntSwissKnife:
                        return std::unique_ptr<Node>(new IntegerNode);
                    case Kind::IntReg:
                    case Kind::MaskedIntReg:
                        return std::unique_ptr<Node>(new IntRegNode);
                    case Kind::Float:
                    case Kind::Converter:
                    case Kind::SwissKnife:
                        return std::unique_ptr<Node>(new FloatNode);
                    case Kind::FloatReg:
                        return std::unique_ptr<Node>(new FloatRegNode);
                    case Kind::Boolean:
                        return std::unique_ptr<Node>(new BooleanNode);
                    case Kind::Command:
                        return std::unique_ptr<Node>(new CommandNode);
                    case Kind::String:
                        return std::unique_ptr<Node>(new StringNode);
                    case Kind::StringReg:
                        return std::unique_ptr<Node>(new StringRegNode);
                    case Kind::Register:
                        return std::unique_ptr<Node>(new RegisterNode);
                    case Kind::Enumeration:
                        return std::unique_ptr<Node>(new EnumNode);
                    case Kind::EnumEntry:
                        return std::unique_ptr<Node>(new EnumEntryNode);
                    case Kind::Node:
                    case Kind::Port:
                        return std::unique_ptr<Node>(new Node);
                    }
                    return std::unique_ptr<Node>(new Node);
                }

                // Reads one whole archive entry. The size is stated first, and an entry without a
                // size or larger than kMaxDescription aborts before the buffer is allocated; a
                // read returning a different count counts as a damaged archive.
                std::string ReadAll(zip_t *z, zip_uint64_t index, const std::string &name)
                {
                    zip_stat_t st;
                    zip_stat_init(&st);
                    if (zip_stat_index(z, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
                        LoadError(CORVANTIS_ERR_GENICAM_RUN_TIME, name, 0, "Cannot read the ZIP archive " + name);
                    if (st.size > kMaxDescription)
                        LoadError(CORVANTIS_ERR_GENICAM_RUN_TIME, name, 0, "The description in " + name + " is too large");
                    zip_file_t *f = zip_fopen_index(z, index, 0);
                    if (!f)
                        LoadError(CORVANTIS_ERR_GENICAM_RUN_TIME, name, 0,
                                  "Cannot open the description in " + name + ": " + zip_strerror(z));
                    std::string out(static_cast<size_t>(st.size), '\0');
                    // An empty entry is returned as an empty string without calling zip_fread.
                    zip_int64_t got = out.empty() ? 0 : zip_fread(f, &out[0], st.size);
                    // The entry is closed before the size check, so both outcomes release it.
                    zip_fclose(f);
                    if (got < 0 || static_cast<zip_uint64_t>(got) != st.size)
                        LoadError(CORVANTIS_ERR_GENICAM_RUN_TIME, name, 0, "The ZIP archive " + name + " is damaged");
                    return out;
                }

                // Returns the first entry, in archive order, whose name ends in ".xml" in any
                // case, e.g. "Cam.XML"; the name must be longer than the suffix. The text is named
                // "archive:entry" for later messages.
                XmlText FromZip(zip_t *z, const std::string &name)
                {
                    const zip_int64_t count = zip_get_num_entries(z, 0);
                    for (zip_int64_t i = 0; i < count; ++i)
                    {
                        const char *entry = zip_get_name(z, static_cast<zip_uint64_t>(i), 0);
                        if (!entry)
                            continue;
                        std::string e = entry;
                        std::string lower;
                        for (char c : e)
                            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                        if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".xml") == 0)
                        {
                            XmlText t;
                            t.text = ReadAll(z, static_cast<zip_uint64_t>(i), name);
                            t.name = name + ":" + e;
                            return t;
                        }
                    }
                    // An archive with no such entry aborts.
                    LoadError(CORVANTIS_ERR_GENICAM_RUN_TIME, name, 0, "The ZIP archive " + name + " holds no .xml file");
                }
            } // namespace

            // Reads the whole file in binary mode, then refuses it if it exceeds kMaxDescription;
            // the text is named by the path as given.
            XmlText ReadXmlFile(const std::string &path)
            {
                std::ifstream f(path, std::ios::binary);
                if (!f)
                    LoadError(CORVANTIS_ERR_GENICAM_RUN_TIME, path, 0,
                              "Cannot open the description file '" + path + "': " + std::strerror(errno));
                std::ostringstream ss;
                ss << f.rdbuf();
                XmlText t;
                t.text = ss.str();
                t.name = path;
                if (t.text.size() > kMaxDescription)
                    LoadError(CORVANTIS_ERR_GENICAM_RUN_TIME, path, 0, "The description file '" + path + "' is too large");
                return t;
            }

            // Opens the archive read-only; zip_discard closes it without writing on success and on
            // any exception from FromZip.
            XmlText ReadZipFile(const std::string &path)
            {
                int err = 0;
                zip_t *z = zip_open(path.c_str(), ZIP_RDONLY, &err);
                if (!z)
                {
                    // zip_open reports failure as a bare code, turned into readable text through a
                    // temporary zip_error_t that is released again.
                    zip_error_t ze;
                    zip_error_init_with_code(&ze, err);
                    std::string msg = "Cannot open the ZIP file '" + path + "': " + zip_error_strerror(&ze);
                    zip_error_fini(&ze);
                    LoadError(CORVANTIS_ERR_GENICAM_RUN_TIME, path, 0, msg);
                }
                try
                {
                    XmlText t = FromZip(z, path);
                    zip_discard(z);
                    return t;
                }
                catch (...)
                {
                    zip_discard(z);
                    throw;
                }
            }

            // Reads a ZIP archive held in memory. Null data or zero size abort at once. The source
            // is made with freep 0, so libzip neither copies nor frees the caller's buffer, which
            // therefore must stay valid until this returns.
            XmlText ReadZipData(const void *data, size_t size)
            {
                const std::string name = "ZIP data";
                if (!data || size == 0)
                    LoadError(CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT, name, 0, "No ZIP data given");
                zip_error_t ze;
                zip_error_init(&ze);
                zip_source_t *src = zip_source_buffer_create(data, size, 0, &ze);
                if (!src)
                {
                    zip_error_fini(&ze);
                    LoadError(CORVANTIS_ERR_GENICAM_BAD_ALLOCATION, name, 0, "Cannot read the ZIP data");
                }
                zip_t *z = zip_open_from_source(src, ZIP_RDONLY, &ze);
                if (!z)
                {
                    std::string msg = std::string("The ZIP data is not a ZIP archive: ") + zip_error_strerror(&ze);
                    // When opening fails the source still belongs to this code and is freed here;
                    // once the archive is open it owns the source, and zip_discard releases both.
                    zip_source_free(src);
                    zip_error_fini(&ze);
                    LoadError(CORVANTIS_ERR_GENICAM_RUN_TIME, name, 0, msg);
                }
                zip_error_fini(&ze);
                try
                {
                    XmlText t = FromZip(z, name);
                    zip_discard(z);
                    return t;
                }
                catch (...)
                {
                    zip_discard(z);
                    throw;
                }
            }

            // Parses the description and optional injected nodes, builds all nodes, links them and
            // computes the graph; only then is anything written to core, so a thrown error leaves
            // core as it was.
            void LoadDescription(const std::shared_ptr<MapCore> &corePtr, const XmlText &xml, const XmlText *inject)
            {
                MapCore &core = *corePtr;
                DocPtr doc = Parse(xml);
                xmlNode *root = Root(doc.get(), xml.name);

                // Schema version: 1.0 and 1.1 are understood.
                auto version = [&](const char *attr) -> uint16_t {
                    // A missing or empty attribute gives 0; anything else must be a decimal number
                    // from 0 to 65535 with nothing after it.
                    const std::string v = Attr(root, attr);
                    if (v.empty())
                        return 0;
                    char *end = nullptr;
                    long n = std::strtol(v.c_str(), &end, 10);
                    if (*end || n < 0 || n > 65535)
                        LoadError(CORVANTIS_ERR_GENICAM_PROPERTY, xml.name, Line(root),
                                  std::string("The attribute ") + attr + " of " + xml.name + " is not a version number");
                    return static_cast<uint16_t>(n);
                };
                DeviceInfo info;
                info.modelName = Attr(root, "ModelName");
                info.vendorName = Attr(root, "VendorName");
                info.toolTip = Attr(root, "ToolTip");
                // "None" is used only when the attribute is absent; a present but empty attribute
                // stays empty.
                info.standardNameSpace = HasAttr(root, "StandardNameSpace") ? Attr(root, "StandardNameSpace") : "None";
                info.productGuid = Attr(root, "ProductGuid");
                info.versionGuid = Attr(root, "VersionGuid");
                // Schema major and minor default to 1 when absent; the sub-minor and device
                // versions default to 0.
                info.schema.Major = HasAttr(root, "SchemaMajorVersion") ? version("SchemaMajorVersion") : 1;
                info.schema.Minor = HasAttr(root, "SchemaMinorVersion") ? version("SchemaMinorVersion") : 1;
                info.schema.SubMinor = version("SchemaSubMinorVersion");
                info.device.Major = version("MajorVersion");
                info.device.Minor = version("MinorVersion");
                info.device.SubMinor = version("SubMinorVersion");
                // Only schema 1.0 and 1.1 load; 1.2 or 2.0, for example, abort.
                if (info.schema.Major != 1 || info.schema.Minor > 1)
                    LoadError(CORVANTIS_ERR_GENICAM_PROPERTY, xml.name, Line(root),
                              "The description " + xml.name + " uses the schema version " +
                                  std::to_string(info.schema.Major) + "." + std::to_string(info.schema.Minor) +
                                  "; supported are 1.0 and 1.1");

                // Node elements in document order, with Groups flattened.
                std::vector<xmlNode *> elements;
                CollectNodes(root, elements, xml.name);

                // Declared here so the injected document outlives Build: elements then holds
                // pointers into it.
                DocPtr injectDoc;
                if (inject)
                {
                    injectDoc = Parse(*inject);
                    std::vector<xmlNode *> more;
                    CollectNodes(Root(injectDoc.get(), inject->name), more, inject->name);
                    // Injected nodes replace the nodes of the same name.
                    for (xmlNode *m : more)
                    {
                        // An injected element takes the place of the first element of the same
                        // name, so the base document's order is kept; injected names not found are
                        // appended at the end.
                        const std::string name = Attr(m, "Name");
                        auto it = std::find_if(elements.begin(), elements.end(),
                                               [&](xmlNode *e) { return Attr(e, "Name") == name; });
                        if (it != elements.end())
                            *it = m;
                        else
                            elements.push_back(m);
                    }
                }

                // Builder is an aggregate initialised in member order: the map, the file name,
                // empty node lists and lookups, the counter at 0, and empty expression and
                // StructReg tables.
                Builder b{core, xml.name, {}, {}, 0, {}, {}};
                for (xmlNode *e : elements)
                    b.Build(e);
                // Link needs every node built first, because references may point forward.
                b.Link();
                b.Graph();

                // Commit.
                core.info = info;
                // Only the part after the last '/' is kept, e.g. "/opt/cam.xml" becomes "cam.xml"
                // and "dir/cam.zip:cam.xml" becomes "cam.zip:cam.xml".
                core.source = xml.name;
                const size_t slash = core.source.rfind('/');
                if (slash != std::string::npos)
                    core.source = core.source.substr(slash + 1);
                for (auto &sp : b.impls)
                {
                    // Each Impl is paired with a public node: the Impl holds the map, the node
                    // holds the Impl's handle, and the Impl keeps a plain pointer to the node,
                    // whose ownership moves to core.homes at the end of the step.
                    std::unique_ptr<Node> home = MakeHome(sp->kind);
                    sp->core = corePtr;
                    home->SetNodeHandle(sp);
                    sp->home = home.get();
                    // A name already in core's lookup is overwritten by the new node.
                    core.byName[sp->name] = sp.get();
                    if (sp->kind == Kind::Port)
                        core.ports.push_back(sp.get());
                    core.impls.push_back(sp);
                    core.homes.push_back(std::move(home));
                }
            }
            // ---- document tools

            namespace
            {
                // Serialises a document as indented UTF-8 and frees libxml2's buffer after copying
                // it.
                std::string Dump(xmlDoc *doc)
                {
                    xmlChar *mem = nullptr;
                    int size = 0;
                    xmlDocDumpFormatMemoryEnc(doc, &mem, &size, "UTF-8", 1);
                    if (!mem)
                        LoadError(CORVANTIS_ERR_GENICAM_BAD_ALLOCATION, "XML", 0, "Cannot write the description");
                    std::string out(reinterpret_cast<const char *>(mem), static_cast<size_t>(size));
                    xmlFree(mem);
                    return out;
                }

                // Merges the node elements of inject into target (same name: replaced).
                void MergeInto(xmlDoc *target, const XmlText &targetText, xmlDoc *inject, const XmlText &injectText)
                {
                    // Existing nodes are collected through Groups, so a replaced node keeps its
                    // place inside its Group.
                    xmlNode *root = Root(target, targetText.name);
                    std::vector<xmlNode *> existing;
                    CollectNodes(root, existing, targetText.name);
                    std::vector<xmlNode *> more;
                    CollectNodes(Root(inject, injectText.name), more, injectText.name);
                    for (xmlNode *m : more)
                    {
                        // Deep copy into the target document, which is needed before the node can
                        // be linked into the target's tree.
                        xmlNode *copy = xmlDocCopyNode(m, target, 1);
                        if (!copy)
                            LoadError(CORVANTIS_ERR_GENICAM_BAD_ALLOCATION, targetText.name, 0, "Cannot merge the descriptions");
                        const std::string name = Attr(m, "Name");
                        auto it = std::find_if(existing.begin(), existing.end(),
                                               [&](xmlNode *e) { return e && Attr(e, "Name") == name; });
                        if (it != existing.end())
                        {
                            // xmlReplaceNode unlinks the old node and puts the copy in its place;
                            // the old one is freed, and the list is updated so a later injected
                            // node of the same name replaces the copy.
                            xmlNode *old = xmlReplaceNode(*it, copy);
                            xmlFreeNode(old);
                            *it = copy;
                        }
                        else
                            xmlAddChild(root, copy);
                    }
                }

                // A name starting with a lowercase 'p' followed by an uppercase letter counts as a
                // reference, such as pValue or pAddress; "Port" or "p" alone do not.
                bool IsLinkElement(const std::string &name)
                {
                    return name.size() > 1 && name[0] == 'p' && std::isupper(static_cast<unsigned char>(name[1]));
                }

                // Collects every reference name below e, descending into all children, so
                // references inside EnumEntry, StructEntry or an inline IntSwissKnife count as
                // well, and so does a pOffset attribute.
                void Links(xmlNode *e, std::vector<std::string> &out)
                {
                    for (xmlNode *c = e->children; c; c = c->next)
                    {
                        if (!IsElement(c))
                            continue;
                        if (IsLinkElement(Name(c)))
                            out.push_back(Text(c));
                        if (HasAttr(c, "pOffset"))
                            out.push_back(Attr(c, "pOffset"));
                        Links(c, out);
                    }
                }
            } // namespace

            // Parses both texts, merges the injected nodes into the target and returns the
            // serialised result.
            std::string MergeDescriptions(const XmlText &target, const XmlText &inject)
            {
                DocPtr t = Parse(target);
                DocPtr i = Parse(inject);
                MergeInto(t.get(), target, i.get(), inject);
                return Dump(t.get());
            }

            // Keeps the named node and every node reachable from it through reference elements,
            // then writes them with a copy of the root element into a new document, in the
            // source's order and outside any Group.
            std::string ExtractSubtree(const XmlText &xml, const XmlText *inject, const std::string &rootName)
            {
                DocPtr doc = Parse(xml);
                if (inject)
                {
                    DocPtr i = Parse(*inject);
                    MergeInto(doc.get(), xml, i.get(), *inject);
                }
                xmlNode *root = Root(doc.get(), xml.name);
                std::vector<xmlNode *> elements;
                CollectNodes(root, elements, xml.name);
                std::unordered_map<std::string, xmlNode *> byName;
                for (xmlNode *e : elements)
                    byName[Attr(e, "Name")] = e;
                if (!byName.count(rootName))
                    LoadError(CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT, xml.name, 0,
                              "The description has no node named '" + rootName + "'");
                std::unordered_set<std::string> keep;
                std::vector<std::string> work{rootName};
                while (!work.empty())
                {
                    const std::string name = work.back();
                    work.pop_back();
                    auto it = byName.find(name);
                    // Names of no node are skipped, and so are nodes already kept, which also ends
                    // reference cycles.
                    if (it == byName.end() || !keep.insert(name).second)
                        continue;
                    Links(it->second, work);
                }
                DocPtr out(xmlNewDoc(reinterpret_cast<const xmlChar *>("1.0")));
                // Mode 2 copies the element with its attributes and namespaces but without its
                // children.
                xmlNode *newRoot = xmlDocCopyNode(root, out.get(), 2); // the element and its attributes
                if (!out || !newRoot)
                    LoadError(CORVANTIS_ERR_GENICAM_BAD_ALLOCATION, xml.name, 0, "Cannot extract the subtree");
                xmlDocSetRootElement(out.get(), newRoot);
                for (xmlNode *e : elements)
                    if (keep.count(Attr(e, "Name")))
                        xmlAddChild(newRoot, xmlDocCopyNode(e, out.get(), 1));
                return Dump(out.get());
            }

            // Applies an XSLT style sheet from a file to the description and returns the result
            // serialised with the sheet's output settings, or an empty string when nothing was
            // produced; the sheet and the result are freed on every path.
            std::string ApplyStyleSheet(const XmlText &xml, const std::string &styleSheetPath)
            {
                DocPtr doc = Parse(xml);
                xsltStylesheetPtr sheet = xsltParseStylesheetFile(reinterpret_cast<const xmlChar *>(styleSheetPath.c_str()));
                if (!sheet)
                    LoadError(CORVANTIS_ERR_GENICAM_RUN_TIME, styleSheetPath, 0,
                              "Cannot read the style sheet '" + styleSheetPath + "'");
                xmlDocPtr result = xsltApplyStylesheet(sheet, doc.get(), nullptr);
                if (!result)
                {
                    xsltFreeStylesheet(sheet);
                    LoadError(CORVANTIS_ERR_GENICAM_RUN_TIME, styleSheetPath, 0,
                              "The style sheet '" + styleSheetPath + "' failed on " + xml.name);
                }
                xmlChar *mem = nullptr;
                int size = 0;
                xsltSaveResultToString(&mem, &size, result, sheet);
                std::string out = mem ? std::string(reinterpret_cast<const char *>(mem), static_cast<size_t>(size)) : "";
                xmlFree(mem);
                xmlFreeDoc(result);
                xsltFreeStylesheet(sheet);
                return out;
            }

            // Creates or empties the file and writes the text; the stream state after the write
            // reports failure both to open and to write.
            void WriteTextFile(const std::string &path, const std::string &text)
            {
                std::ofstream f(path, std::ios::binary | std::ios::trunc);
                if (f)
                    f.write(text.data(), static_cast<std::streamsize>(text.size()));
                if (!f)
                    LoadError(CORVANTIS_ERR_GENICAM_RUN_TIME, path, 0,
                              "Cannot write the file '" + path + "': " + std::strerror(errno));
            }
        } // namespace engine
    } // namespace GenApi
} // namespace Corvantis
