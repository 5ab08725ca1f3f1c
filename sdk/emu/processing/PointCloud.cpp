// The point cloud and its PLY files.
#include "Common.h"

#include "image/ImageFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace Corvantis
{
    // Holds the cloud's points behind its pointer; copying a cloud copies this vector.
    struct IPointCloud::PointCloudData
    {
        std::vector<Stereo3DPoint> points;
    };

    namespace
    {

        // Every PLY parse failure ends here with the path and a reason. [[noreturn]] lets ReadPly
        // end without a return statement.
        [[noreturn]] void BadPly(const std::string &path, const std::string &why)
        {
            PROC_THROW(CORVANTIS_ERR_STEREO_INVALID_PLY_FILE, "'" + path + "' is not a readable PLY point cloud: " + why + ".");
        }

        // Null and empty names are refused before any file is opened.
        const char *CheckedName(const char *filename)
        {
            if (!filename || !*filename)
                PROC_THROW(CORVANTIS_ERR_STEREO_INVALID_FILENAME, "No file name given.");
            return filename;
        }

        // ------------------------------------------------------------------ PLY reading
        enum class Type
        {
            i8,
            u8,
            i16,
            u16,
            i32,
            u32,
            f32,
            f64
        };

        // Maps a PLY type word to Type, accepting both the classic and the sized spellings:
        // "uchar" and "uint8" both give u8. Unknown words return false and leave t unchanged.
        bool TypeOf(const std::string &s, Type &t)
        {
            static const struct
            {
                const char *name;
                Type type;
            } kTypes[] = {{"char", Type::i8},    {"int8", Type::i8},     {"uchar", Type::u8},   {"uint8", Type::u8},
                          {"short", Type::i16},  {"int16", Type::i16},   {"ushort", Type::u16}, {"uint16", Type::u16},
                          {"int", Type::i32},    {"int32", Type::i32},   {"uint", Type::u32},   {"uint32", Type::u32},
                          {"float", Type::f32},  {"float32", Type::f32}, {"double", Type::f64}, {"float64", Type::f64}};
            for (const auto &k : kTypes)
                if (s == k.name)
                {
                    t = k.type;
                    return true;
                }
            return false;
        }

        // f64 is the only type that reaches the default case, giving 8 bytes.
        size_t SizeOf(Type t)
        {
            switch (t)
            {
            case Type::i8:
            case Type::u8:
                return 1;
            case Type::i16:
            case Type::u16:
                return 2;
            case Type::i32:
            case Type::u32:
            case Type::f32:
                return 4;
            default:
                return 8;
            }
        }

        // For a list property, countType is the type of the length prefix and type is the type of
        // each item. For a scalar, only type is used.
        struct Property
        {
            std::string name;
            Type type = Type::f32;
            bool list = false;
            Type countType = Type::u8;
        };

        // props are kept in header order, which is also the order in which their values appear in
        // each item.
        struct Element
        {
            std::string name;
            uint64_t count = 0;
            std::vector<Property> props;
        };

        // Reads values one after another from m_at. It keeps only a reference to the file bytes,
        // so that vector must outlive the Body.
        class Body
        {
          public:
            Body(const std::vector<uint8_t> &f, size_t at, int format, const std::string &path)
                : m_f(f), m_at(at), m_format(format), m_path(path)
            {
            }

            // ASCII files read the next token whatever t is. In binary files, m_at never passes
            // the end, so the bound check cannot wrap.
            double Value(Type t)
            {
                if (m_format == 0)
                    return Text();
                size_t n = SizeOf(t);
                if (n > m_f.size() - m_at)
                    BadPly(m_path, "the vertex data ends early");
                uint8_t b[8];
                std::memcpy(b, m_f.data() + m_at, n);
                m_at += n;
                // Big-endian bytes are reversed and then read in native order. Values come out
                // right on a little-endian host, the same host order SavePointCloudAsPly writes.
                if (m_format == 2)
                    std::reverse(b, b + n);
                switch (t)
                {
                case Type::i8:
                    return static_cast<int8_t>(b[0]);
                case Type::u8:
                    return b[0];
                case Type::i16:
                {
                    int16_t v;
                    std::memcpy(&v, b, 2);
                    return v;
                }
                case Type::u16:
                {
                    uint16_t v;
                    std::memcpy(&v, b, 2);
                    return v;
                }
                case Type::i32:
                {
                    int32_t v;
                    std::memcpy(&v, b, 4);
                    return v;
                }
                case Type::u32:
                {
                    uint32_t v;
                    std::memcpy(&v, b, 4);
                    return v;
                }
                case Type::f32:
                {
                    float v;
                    std::memcpy(&v, b, 4);
                    return v;
                }
                default:
                {
                    double v;
                    std::memcpy(&v, b, 8);
                    return v;
                }
                }
            }

            // Counts the bytes not yet consumed; ReadPly uses it as an upper bound for item and
            // list counts.
            size_t Left() const { return m_f.size() - m_at; }

          private:
            // Skips whitespace, then takes up to 63 non-space characters. strtod must consume the
            // whole token, so "1.5x" is rejected.
            double Text()
            {
                while (m_at < m_f.size() && std::isspace(m_f[m_at]))
                    ++m_at;
                if (m_at >= m_f.size())
                    BadPly(m_path, "the vertex data ends early");
                char buf[64];
                size_t n = 0;
                while (m_at < m_f.size() && !std::isspace(m_f[m_at]) && n < sizeof buf - 1)
                    buf[n++] = static_cast<char>(m_f[m_at++]);
                buf[n] = 0;
                char *end = nullptr;
                double v = std::strtod(buf, &end);
                if (end == buf || *end)
                    BadPly(m_path, std::string("'") + buf + "' is not a number");
                return v;
            }

            const std::vector<uint8_t> &m_f;
            size_t m_at;
            int m_format; // 0 ascii, 1 little-endian, 2 big-endian
            std::string m_path;
        };

        // Float and double colours are scaled up from 0–1, while integer colours are taken as they
        // are. The result is clamped to 0–255 and rounded, with negatives and NaN giving 0. Float
        // 0.5 gives 127.5, which becomes 128; ushort 1000 gives 255.
        unsigned char Colour(double v, Type t)
        {
            if (t == Type::f32 || t == Type::f64)
                v *= 255.0; // float colours run from 0 to 1
            if (!(v > 0))
                return 0;
            return static_cast<unsigned char>(std::min(v, 255.0) + 0.5);
        }

        // Parses the header, then reads the elements in header order until the first vertex
        // element, and returns that element's points.
        std::vector<Stereo3DPoint> ReadPly(const char *path)
        {
            std::vector<uint8_t> f;
            try
            {
                // A read failure is rethrown with the invalid-filename code, keeping its message.
                f = emu::ReadAll(path);
            }
            catch (Exception &e)
            {
                PROC_THROW(CORVANTIS_ERR_STEREO_INVALID_FILENAME, e.GetErrorMessage());
            }
            // header lines up to end_header
            size_t at = 0;
            // Returns the next header line without '\n' or a trailing '\r', and moves at past it.
            // Reaching the end before a newline means the header never ended.
            auto line = [&]() -> std::string {
                size_t e = at;
                while (e < f.size() && f[e] != '\n')
                    ++e;
                if (e >= f.size())
                    BadPly(path, "the header does not end");
                std::string s(reinterpret_cast<const char *>(f.data() + at), e - at);
                at = e + 1;
                if (!s.empty() && s.back() == '\r')
                    s.pop_back();
                return s;
            };
            if (line() != "ply")
                BadPly(path, "it does not start with 'ply'");
            int format = -1;
            std::vector<Element> elements;
            for (;;)
            {
                std::string s = line();
                std::istringstream in(s);
                std::string word;
                in >> word;
                if (word == "end_header")
                    break;
                // Comments, obj_info lines and blank lines carry nothing the reader uses.
                if (word == "comment" || word == "obj_info" || word.empty())
                    continue;
                if (word == "format")
                {
                    std::string kind, version;
                    in >> kind >> version;
                    // Only the three encodings with version 1.0 are accepted; a later format line
                    // replaces an earlier one.
                    format = kind == "ascii" ? 0 : kind == "binary_little_endian" ? 1 : kind == "binary_big_endian" ? 2 : -1;
                    if (format < 0 || version != "1.0")
                        BadPly(path, "unknown format '" + kind + " " + version + "'");
                }
                else if (word == "element")
                {
                    Element e;
                    std::string count;
                    in >> e.name >> count;
                    char *end = nullptr;
                    // strtoull accepts a leading minus sign and wraps the value, hence the
                    // separate '-' check. Trailing characters such as "12a" are refused through
                    // *end.
                    e.count = std::strtoull(count.c_str(), &end, 10);
                    if (e.name.empty() || count.empty() || *end || count[0] == '-')
                        BadPly(path, "bad element line '" + s + "'");
                    elements.push_back(e);
                }
                else if (word == "property")
                {
                    // Properties attach to the most recent element line.
                    if (elements.empty())
                        BadPly(path, "a property comes before any element");
                    Property p;
                    std::string t;
                    in >> t;
                    if (t == "list")
                    {
                        std::string ct, it;
                        in >> ct >> it >> p.name;
                        p.list = true;
                        if (!TypeOf(ct, p.countType) || !TypeOf(it, p.type))
                            BadPly(path, "bad property line '" + s + "'");
                    }
                    else
                    {
                        in >> p.name;
                        if (!TypeOf(t, p.type))
                            BadPly(path, "bad property line '" + s + "'");
                    }
                    if (p.name.empty())
                        BadPly(path, "bad property line '" + s + "'");
                    elements.back().props.push_back(p);
                }
                else
                    BadPly(path, "unknown header line '" + s + "'");
            }
            if (format < 0)
                BadPly(path, "the format line is missing");
            // The body starts right after the newline of end_header.
            Body body(f, at, format, path);
            for (const Element &e : elements)
            {
                // Non-vertex elements are still parsed value by value, only to move past their
                // bytes.
                bool vertex = e.name == "vertex";
                int ix = -1, iy = -1, iz = -1, ir = -1, ig = -1, ib = -1, iu = -1, iv = -1;
                // List properties are never mapped. If a name repeats, the later index wins, and
                // several colour spellings are accepted.
                for (size_t k = 0; k < e.props.size(); ++k)
                {
                    const std::string &n = e.props[k].name;
                    int kk = static_cast<int>(k);
                    if (e.props[k].list)
                        continue;
                    if (n == "x")
                        ix = kk;
                    else if (n == "y")
                        iy = kk;
                    else if (n == "z")
                        iz = kk;
                    else if (n == "red" || n == "r" || n == "diffuse_red")
                        ir = kk;
                    else if (n == "green" || n == "g" || n == "diffuse_green")
                        ig = kk;
                    else if (n == "blue" || n == "b" || n == "diffuse_blue")
                        ib = kk;
                    else if (n == "u")
                        iu = kk;
                    else if (n == "v")
                        iv = kk;
                }
                if (vertex && (ix < 0 || iy < 0 || iz < 0))
                    BadPly(path, "the vertices have no x, y and z");
                // every item takes at least one byte (binary) or two characters (ASCII)
                if (e.count > body.Left())
                    BadPly(path, "it announces more " + e.name + " items than it holds");
                std::vector<Stereo3DPoint> points;
                if (vertex)
                    points.reserve(static_cast<size_t>(e.count));
                // Holds one slot per property of the current item; list slots stay unused.
                std::vector<double> vals(e.props.size());
                for (uint64_t i = 0; i < e.count; ++i)
                {
                    for (size_t k = 0; k < e.props.size(); ++k)
                    {
                        const Property &p = e.props[k];
                        if (p.list)
                        {
                            // A list length must be non-negative, not NaN, and no larger than the
                            // bytes left. Its items are then read and thrown away.
                            double n = body.Value(p.countType);
                            if (!(n >= 0) || n > static_cast<double>(body.Left()))
                                BadPly(path, "a list is longer than the file");
                            for (uint64_t j = 0; j < static_cast<uint64_t>(n); ++j)
                                body.Value(p.type);
                            continue;
                        }
                        vals[k] = body.Value(p.type);
                    }
                    if (!vertex)
                        continue;
                    // Colour and pixel fields are set only when the element has those properties.
                    Stereo3DPoint pt;
                    pt.x = static_cast<float>(vals[ix]);
                    pt.y = static_cast<float>(vals[iy]);
                    pt.z = static_cast<float>(vals[iz]);
                    if (ir >= 0)
                        pt.r = Colour(vals[ir], e.props[ir].type);
                    if (ig >= 0)
                        pt.g = Colour(vals[ig], e.props[ig].type);
                    if (ib >= 0)
                        pt.b = Colour(vals[ib], e.props[ib].type);
                    // Clamps to 0–4294967295 and truncates toward zero; negatives and NaN give 0.
                    auto index = [](double v) {
                        return v > 0 ? static_cast<unsigned>(std::min(v, 4294967295.0)) : 0u;
                    };
                    if (iu >= 0)
                        pt.pixel.u = index(vals[iu]);
                    if (iv >= 0)
                        pt.pixel.v = index(vals[iv]);
                    points.push_back(pt);
                }
                // The first vertex element ends the read, so any later elements are never parsed.
                if (vertex)
                    return points;
            }
            // Reached only after every element has been read without finding one named vertex.
            BadPly(path, "it has no vertex element");
        }
    } // namespace

    // The cloud owns the raw pointer, and the destructor deletes it.
    PointCloud::PointCloud() : m_pData(new PointCloudData) {}
    // Deep copy: the new cloud gets its own copy of the point vector.
    PointCloud::PointCloud(const PointCloud &other) : m_pData(new PointCloudData(*other.m_pData)) {}
    // Copies the points into this cloud's existing data; self-assignment is skipped.
    PointCloud &PointCloud::operator=(const PointCloud &other)
    {
        if (this != &other)
            m_pData->points = other.m_pData->points;
        return *this;
    }
    PointCloud::~PointCloud() { delete m_pData; }

    // Returns the internal pointer; the cloud keeps ownership of it.
    IPointCloud::PointCloudData *PointCloud::GetPointCloudData() const { return m_pData; }

    void PointCloud::AddPoint(Stereo3DPoint point) { m_pData->points.push_back(point); }

    // Out-of-range indices throw with the cloud size; valid ones return a copy of the point.
    Stereo3DPoint PointCloud::GetPoint(unsigned int index) const
    {
        if (index >= m_pData->points.size())
            PROC_THROW(CORVANTIS_ERR_INVALID_INDEX, "Point " + std::to_string(index) + " is out of range for a cloud of " +
                                                   std::to_string(m_pData->points.size()) + " points.");
        return m_pData->points[index];
    }

    size_t PointCloud::GetNumPoints() const { return m_pData->points.size(); }

    // Builds the whole file in memory: a fixed little-endian header, then 23 bytes per point.
    // Those are x, y and z as 4-byte floats (12), red, green and blue as single bytes (3), and u
    // and v as 4-byte uints (8).
    void PointCloud::SavePointCloudAsPly(const char *filename) const
    {
        const char *path = CheckedName(filename);
        const auto &pts = m_pData->points;
        std::string header = "ply\nformat binary_little_endian 1.0\ncomment Corvantis point cloud, metres\n"
                             "element vertex " +
                             std::to_string(pts.size()) +
                             "\nproperty float x\nproperty float y\nproperty float z\n"
                             "property uchar red\nproperty uchar green\nproperty uchar blue\n"
                             "property uint u\nproperty uint v\nend_header\n";
        std::vector<uint8_t> out(header.begin(), header.end());
        out.reserve(out.size() + pts.size() * 23);
        auto put = [&](const void *p, size_t n) {
            // the file is little-endian, like this machine
            const uint8_t *b = static_cast<const uint8_t *>(p);
            out.insert(out.end(), b, b + n);
        };
        for (const auto &p : pts)
        {
            put(&p.x, 4);
            put(&p.y, 4);
            put(&p.z, 4);
            put(&p.r, 1);
            put(&p.g, 1);
            put(&p.b, 1);
            // The pixel coordinates go through uint32_t so each one takes exactly the 4 bytes the
            // header announces.
            uint32_t u = p.pixel.u, v = p.pixel.v;
            put(&u, 4);
            put(&v, 4);
        }
        FILE *f = std::fopen(path, "wb");
        if (!f)
            PROC_THROW(CORVANTIS_ERR_STEREO_INVALID_FILENAME, std::string("Unable to open '") + path + "' for writing.");
        // fclose failing also counts as a write failure. On any failure the partial file is
        // removed before throwing.
        bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
        ok = std::fclose(f) == 0 && ok;
        if (!ok)
        {
            std::remove(path);
            PROC_THROW(CORVANTIS_ERR_IO, std::string("Unable to write '") + path + "'.");
        }
    }

    // The file is fully parsed before the swap, so a failed load leaves the current points
    // unchanged.
    void PointCloud::LoadPointCloudFromPly(const char *filename)
    {
        std::vector<Stereo3DPoint> pts = ReadPly(CheckedName(filename));
        m_pData->points.swap(pts);
    }

    // Prints at most numPointsToPrint points, one line each in the order x y z r g b u v, then
    // flushes stdout.
    void PointCloud::PrintPoints(unsigned int numPointsToPrint) const
    {
        size_t n = std::min<size_t>(numPointsToPrint, m_pData->points.size());
        for (size_t i = 0; i < n; ++i)
        {
            const auto &p = m_pData->points[i];
            std::printf("%g %g %g %u %u %u %u %u\n", p.x, p.y, p.z, p.r, p.g, p.b, p.pixel.u, p.pixel.v);
        }
        std::fflush(stdout);
    }
} // namespace Corvantis
