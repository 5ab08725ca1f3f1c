// Checks of the GenICam node-map engine, through the SDK's public GenApi interfaces.
//
//   test_genapi_engine <fixture dir>            run the checks; exit status 0 when all pass
//   test_genapi_engine <fixture dir> --bench    print load and access timings (no checks)

#include <Corvantis/Corvantis.h>

#include "genapi/Engine.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Corvantis;
using namespace Corvantis::GenApi;

namespace
{
    // Counts failed checks plus exceptions that escape a test; main's exit status is nonzero
    // whenever it is.
    int g_failures = 0;
    // Counts every check made, passed or failed, for the summary line main prints.
    int g_checks = 0;
    // Fixture directory from argv[1], set before any test runs; Path joins file names onto it.
    std::string g_dir;

// A failed check is counted and printed with its source text, and the test goes on, so one run
// reports every failing check.
#define CHECK(cond)                                                                                              \
    do                                                                                                           \
    {                                                                                                            \
        ++g_checks;                                                                                              \
        if (!(cond))                                                                                             \
        {                                                                                                        \
            ++g_failures;                                                                                        \
            std::printf("FAIL %s:%d: %s\n", __FILE__, __LINE__, #cond);                                          \
        }                                                                                                        \
    } while (0)

// Each side is evaluated once into a local, so side effects happen once; both values must compare
// with == and print with <<, which is why gcstrings go through Str first.
#define CHECK_EQ(a, b)                                                                                           \
    do                                                                                                           \
    {                                                                                                            \
        ++g_checks;                                                                                              \
        auto va_ = (a);                                                                                          \
        auto vb_ = (b);                                                                                          \
        if (!(va_ == vb_))                                                                                       \
        {                                                                                                        \
            ++g_failures;                                                                                        \
            std::ostringstream os_;                                                                              \
            os_ << va_ << " != " << vb_;                                                                         \
            std::printf("FAIL %s:%d: %s == %s (%s)\n", __FILE__, __LINE__, #a, #b, os_.str().c_str());           \
        }                                                                                                        \
    } while (0)

    // Runs f and checks that it throws Corvantis::Exception with that code and a message
    // holding every fragment.
    void ExpectError(int line, const std::function<void()> &f, int code, std::vector<std::string> fragments = {})
    {
        // Counts as one check however many fragments are given.
        ++g_checks;
        try
        {
            f();
        }
        catch (const Exception &e)
        {
            // The error code must match and each fragment must appear in the full message; an
            // empty fragment list checks only the code.
            bool ok = e.GetError() == code;
            for (const std::string &frag : fragments)
                ok = ok && std::string(e.GetFullErrorMessage()).find(frag) != std::string::npos;
            if (!ok)
            {
                ++g_failures;
                std::printf("FAIL line %d: got error %d '%s'\n", line, e.GetError(), e.GetFullErrorMessage());
            }
            // Returning from the catch block keeps a thrown error from reaching the no-exception
            // failure below; exceptions of other types are not caught here.
            return;
        }
        ++g_failures;
        std::printf("FAIL line %d: no exception\n", line);
    }
    // Packs any number of C strings into the fragment list that EXPECT_ERROR_TEXT takes.
    template <class... A> std::vector<std::string> Texts(A... a) { return {std::string(a)...}; }
// Variadic so the expression may itself contain commas; the lambda captures by reference and
// __LINE__ records the calling line for the failure message.
#define EXPECT_ERROR(code, ...) ExpectError(__LINE__, [&] { __VA_ARGS__; }, code)
#define EXPECT_ERROR_TEXT(code, frags, ...) ExpectError(__LINE__, [&] { __VA_ARGS__; }, code, frags)

    // Device memory behind a port, with access counters.
    class TestPort : public IPort
    {
      public:
        // Public so a test can change the port's access mode while the map stays connected.
        EAccessMode access = RW;
        // Count calls, not bytes: one 8-byte Read adds 1 to reads.
        int reads = 0, writes = 0;
        // Sparse byte memory; addresses never written read back as 0.
        std::map<int64_t, uint8_t> mem;

        EAccessMode GetAccessMode() const override { return access; }
        void Read(void *pBuffer, int64_t Address, int64_t Length) override
        {
            ++reads;
            for (int64_t i = 0; i < Length; ++i)
                static_cast<uint8_t *>(pBuffer)[i] = mem.count(Address + i) ? mem[Address + i] : 0;
        }
        void Write(const void *pBuffer, int64_t Address, int64_t Length) override
        {
            ++writes;
            for (int64_t i = 0; i < Length; ++i)
                mem[Address + i] = static_cast<const uint8_t *>(pBuffer)[i];
        }
        // Looks at memory without going through Read, so inspecting bytes leaves the reads counter
        // alone.
        std::vector<uint8_t> Bytes(int64_t address, int64_t length)
        {
            std::vector<uint8_t> out;
            for (int64_t i = 0; i < length; ++i)
                out.push_back(mem.count(address + i) ? mem[address + i] : 0);
            return out;
        }
        // Changes device memory behind the map's back, without counters or notification, to model
        // a change made on the device side.
        void Poke(int64_t address, std::vector<uint8_t> bytes)
        {
            for (size_t i = 0; i < bytes.size(); ++i)
                mem[address + static_cast<int64_t>(i)] = bytes[i];
        }
    };

    std::string Path(const char *name) { return g_dir + "/" + name; }

    std::string ReadFile(const std::string &path)
    {
        // A missing file gives an empty string, since copying the buffer of a failed stream
        // produces nothing.
        std::ifstream f(path, std::ios::binary);
        std::ostringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }

    // Yields nullptr for an unknown name or a node of another type; callers dereference it
    // directly, so the fixture must hold each named node with that type.
    template <class T> T *Get(INodeMap &map, const char *name) { return dynamic_cast<T *>(map.GetNode(name)); }

    // Turns a gcstring into std::string so CHECK_EQ compares contents and can print them.
    std::string Str(const gcstring &s) { return s.c_str(); }

    // A map over device.xml connected to a fresh test port, with sane starting values.
    struct Device
    {
        NodeMap map;
        TestPort port;
        // Every Device starts from the same state: device.xml loaded, connected to its own port
        // through the node named Device, and four known values written.
        Device()
        {
            map.LoadXMLFromFile(Path("device.xml").c_str());
            CHECK(map.Connect(&port, "Device"));
            Get<IInteger>(map, "Width")->SetValue(640);
            Get<IntRegNode>(map, "Height")->SetValue(480);
            Get<IEnumeration>(map, "PixelFormat")->FromString("Mono8");
            Get<IFloat>(map, "ExposureTime")->SetValue(1000.0);
        }
    };

    // ---- loading and node types

    void TestLoadAndTypes()
    {
        NodeMap map;
        map.LoadXMLFromFile(Path("device.xml").c_str());
        // Header attributes of device.xml come back through the map's accessors.
        CHECK_EQ(Str(map.GetModelName()), "EngineModel");
        CHECK_EQ(Str(map.GetVendorName()), "EngineVendor");
        CHECK_EQ(Str(map.GetStandardNameSpace()), "GEV");
        CHECK_EQ(Str(map.GetVersionGuid()), "0A1B2C3D-6666-7777-8888-999900001111");
        Version_t v;
        map.GetSchemaVersion(v);
        CHECK(v.Major == 1 && v.Minor == 1);
        map.GetDeviceVersion(v);
        // The device version is read into the same Version_t, now as 1.2.3.
        CHECK(v.Major == 1 && v.Minor == 2 && v.SubMinor == 3);
        CHECK_EQ(Str(map.GetDeviceName()), "Device");

        NodeList_t nodes;
        map.GetNodes(nodes);
        // GetNodes and GetNumNodes agree, and an unknown name yields nullptr rather than an error.
        CHECK_EQ(nodes.size(), map.GetNumNodes());
        CHECK(map.GetNode("NoSuchNode") == nullptr);

        // Each XML type comes out as the matching interface and node class.
        struct Case
        {
            const char *name, *interface;
            bool isRegister;
        };
        // isRegister is true where the node also implements IRegister, e.g. WidthReg is an
        // IInteger that is register-backed too.
        const Case cases[] = {
            {"Root", "ICategory", false},         {"Width", "IInteger", false},
            {"WidthReg", "IInteger", true},       {"ReverseXBit", "IInteger", true},
            {"FlagField", "IInteger", true},      {"HalfWidth", "IInteger", false},
            {"PayloadSize", "IInteger", false},   {"ExposureTime", "IFloat", false},
            {"ExposureConverter", "IFloat", false}, {"Gain", "IFloat", true},
            {"DeviceTemperature", "IFloat", false}, {"ReverseX", "IBoolean", false},
            {"AcquisitionStart", "ICommand", false}, {"DeviceVendorName", "IString", false},
            {"DeviceUserID", "IString", true},    {"LUTTable", "IRegister", true},
            {"PixelFormat", "IEnumeration", false}, {"EnumEntry_PixelFormat_Mono8", "IEnumEntry", false},
            {"Device", "IPort", false},
        };
        for (const Case &c : cases)
        {
            INode *n = map.GetNode(c.name);
            CHECK(n != nullptr);
            if (!n)
                continue;
            CHECK_EQ(Str(GetInterfaceName(n)), c.interface);
            // Checks IRegister separately from the reported interface name, since a register node
            // reports its value interface.
            CHECK_EQ(dynamic_cast<IRegister *>(n) != nullptr, c.isRegister);
        }
        CHECK(dynamic_cast<IntRegNode *>(map.GetNode("WidthReg")) != nullptr);
        CHECK(dynamic_cast<FloatRegNode *>(map.GetNode("Gain")) != nullptr);
        CHECK(dynamic_cast<StringRegNode *>(map.GetNode("DeviceUserID")) != nullptr);

        // Properties.
        INode *width = map.GetNode("Width");
        CHECK_EQ(Str(width->GetToolTip()), "Width of the image");
        CHECK_EQ(Str(width->GetDisplayName()), "Image Width");
        // GetName(true) prefixes the node's namespace, here Std::.
        CHECK_EQ(Str(width->GetName(true)), "Std::Width");
        CHECK(width->IsStreamable() && width->IsFeature());
        // A plain register node is not a feature even though Width, which uses it, is.
        CHECK(!map.GetNode("WidthReg")->IsFeature());
        CHECK_EQ(map.GetNode("SensorWidth")->GetVisibility(), Expert);
        INode *old = map.GetNode("OldFeature");
        CHECK(old->IsDeprecated());
        CHECK_EQ(Str(old->GetEventID()), "9001");
        CHECK_EQ(Str(old->GetDocuURL()), "https://example.invalid/old");
        // OldFeature's alias resolves to the very Width node object.
        CHECK(old->GetAlias() == width);
        gcstring value, attribute;
        // GetProperty yields the text of the pValue element, the name WidthReg, and false for a
        // property the node lacks.
        CHECK(width->GetProperty("pValue", value, attribute));
        CHECK_EQ(Str(value), "WidthReg");
        CHECK(!width->GetProperty("NoSuchProperty", value, attribute));
        gcstring_vector names;
        width->GetPropertyNames(names);
        CHECK(names.contains("Min") && names.contains("ToolTip"));
        CHECK(width->GetNodeMap() == static_cast<INodeMap *>(&map));

        NodeList_t children;
        // The default child list holds Width's direct references, among them WidthReg.
        width->GetChildren(children);
        bool hasReg = false;
        for (size_t i = 0; i < children.size(); ++i)
            hasReg = hasReg || children[i] == map.GetNode("WidthReg");
        CHECK(hasReg);
        NodeList_t terminals;
        // ctTerminalNodes follows references down to the nodes that hold data; Height must be
        // among those reached from PayloadSize.
        map.GetNode("PayloadSize")->GetChildren(terminals, ctTerminalNodes);
        bool hasHeight = false;
        for (size_t i = 0; i < terminals.size(); ++i)
            hasHeight = hasHeight || terminals[i] == map.GetNode("Height");
        CHECK(hasHeight);
    }

    void TestLoadErrors()
    {
        NodeMap broken;
        // Malformed XML gives a run-time error naming the file and a line, and the map stays
        // empty.
        EXPECT_ERROR_TEXT(CORVANTIS_ERR_GENICAM_RUN_TIME, Texts("broken.xml", "line"),
                          broken.LoadXMLFromFile(Path("broken.xml").c_str()));
        CHECK_EQ(broken.GetNumNodes(), 0u);
        NodeMap dangling;
        // A reference to a node that does not exist fails the whole load: the message names the
        // referring node, the missing name and the file, and no node is kept.
        EXPECT_ERROR_TEXT(CORVANTIS_ERR_GENICAM_PROPERTY, Texts("Width", "NoSuchRegister", "dangling.xml"),
                          dangling.LoadXMLFromFile(Path("dangling.xml").c_str()));
        CHECK_EQ(dangling.GetNumNodes(), 0u);
        NodeMap missing;
        EXPECT_ERROR_TEXT(CORVANTIS_ERR_GENICAM_RUN_TIME, Texts("no_such_file.xml"),
                          missing.LoadXMLFromFile(Path("no_such_file.xml").c_str()));

        // Content errors name the node.
        const std::string head = "<RegisterDescription SchemaMajorVersion=\"1\" SchemaMinorVersion=\"1\">";
        struct Case
        {
            const char *body;
            int code;
            const char *fragment;
        };
        // Each body is a whole document's content; fragment is the text the error must contain,
        // the node's quoted name or the fault found.
        const Case cases[] = {
            {"<Integer Name=\"A\"><Value>12x</Value></Integer>", CORVANTIS_ERR_GENICAM_PROPERTY, "'A'"},
            {"<Integer Name=\"A\"/><Integer Name=\"A\"/>", CORVANTIS_ERR_GENICAM_PROPERTY, "twice"},
            {"<Integer Name=\"A\"><pValue>B</pValue></Integer><Integer Name=\"B\"><pValue>A</pValue></Integer>",
             CORVANTIS_ERR_GENICAM_PROPERTY, "cycle"},
            {"<IntSwissKnife Name=\"K\"><Formula>1 +</Formula></IntSwissKnife>", CORVANTIS_ERR_GENICAM_PROPERTY, "'K'"},
            {"<IntSwissKnife Name=\"K\"><Formula>X + 1</Formula></IntSwissKnife>", CORVANTIS_ERR_GENICAM_PROPERTY,
             "unknown name 'X'"},
            {"<Widget Name=\"W\"/>", CORVANTIS_ERR_GENICAM_PROPERTY, "Widget"},
            {"<IntReg Name=\"R\"><Address>0</Address><Length>9</Length></IntReg>", CORVANTIS_ERR_GENICAM_PROPERTY,
             "'R'"},
        };
        for (const Case &c : cases)
        {
            NodeMap map;
            // Every case gets its own map, wrapped in the same root element.
            EXPECT_ERROR_TEXT(c.code, Texts(c.fragment), map.LoadXMLFromString((head + c.body + "</RegisterDescription>").c_str()));
            // A failed load leaves no nodes behind, whatever stage it failed at.
            CHECK_EQ(map.GetNumNodes(), 0u);
        }
        // A formula too deep to evaluate safely is refused at load.
        std::string sum = "1";
        // Builds "1+1+...+1" with 3000 additions; the refusal comes at load, before any
        // evaluation.
        for (int i = 0; i < 3000; ++i)
            sum += "+1";
        NodeMap deep;
        EXPECT_ERROR_TEXT(CORVANTIS_ERR_GENICAM_PROPERTY, Texts("nested too deeply"),
                          deep.LoadXMLFromString((head + "<IntSwissKnife Name=\"K\"><Formula>" + sum +
                                                  "</Formula></IntSwissKnife></RegisterDescription>")
                                                     .c_str()));
        NodeMap future;
        // A newer schema major version is refused and the message names the version.
        EXPECT_ERROR_TEXT(CORVANTIS_ERR_GENICAM_PROPERTY, Texts("2.0"),
                          future.LoadXMLFromString("<RegisterDescription SchemaMajorVersion=\"2\" SchemaMinorVersion=\"0\"/>"));
        NodeMap notGenicam;
        // A document whose root is not a register description is refused.
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_PROPERTY, notGenicam.LoadXMLFromString("<html/>"));

        // A loaded map refuses a second description until cleared.
        NodeMap twice;
        twice.LoadXMLFromFile(Path("device.xml").c_str());
        // A loaded map refuses a second description with a logical error and keeps its nodes.
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_LOGICAL, twice.LoadXMLFromFile(Path("device.xml").c_str()));
        INode *kept = twice.GetNode("Width");
        // Destroy empties the map, but a node pointer taken before stays usable: it reports NI and
        // refuses values with a logical error.
        twice.Destroy();
        CHECK_EQ(twice.GetNumNodes(), 0u);
        CHECK_EQ(kept->GetAccessMode(), NI);
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_LOGICAL, dynamic_cast<IInteger *>(kept)->GetValue());
        // After Destroy a new description loads, here one without schema attributes on its root.
        twice.LoadXMLFromString("<RegisterDescription><Integer Name=\"X\"><Value>1</Value></Integer></RegisterDescription>");
        CHECK_EQ(twice.GetNumNodes(), 1u);
    }

    void TestZipAndInject()
    {
        NodeMap fromZip;
        fromZip.LoadXMLFromZIPFile(Path("device.zip").c_str());
        CHECK_EQ(Str(fromZip.GetModelName()), "EngineModel");
        NodeMap fromFile;
        fromFile.LoadXMLFromFile(Path("device.xml").c_str());
        // The zipped description yields the same node count as the plain file.
        CHECK_EQ(fromZip.GetNumNodes(), fromFile.GetNumNodes());

        const std::string zip = ReadFile(Path("device.zip"));
        NodeMap fromData;
        fromData.LoadXMLFromZIPData(zip.data(), zip.size());
        CHECK(fromData.GetNode("PayloadSize") != nullptr);
        NodeMap bad;
        // Garbage data and a plain XML file are run-time errors, a null buffer an invalid
        // argument.
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_RUN_TIME, bad.LoadXMLFromZIPData("not a zip archive", 17));
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT, bad.LoadXMLFromZIPData(nullptr, 10));
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_RUN_TIME, bad.LoadXMLFromZIPFile(Path("device.xml").c_str()));

        NodeMap injected;
        // inject.xml overrides SensorWidth and adds InjectedNote, so the count grows by exactly
        // one.
        injected.LoadXMLFromFileInject(Path("device.xml").c_str(), Path("inject.xml").c_str());
        CHECK_EQ(Get<IInteger>(injected, "SensorWidth")->GetValue(), 4096);
        CHECK_EQ(Str(Get<IString>(injected, "InjectedNote")->GetValue()), "injected");
        CHECK_EQ(injected.GetNumNodes(), fromFile.GetNumNodes() + 1);

        // The document tools.
        {
            // The map's handle is cast to INodeMapDyn to reach the document tools.
            INodeMapDyn *dyn = static_cast<INodeMapDyn *>(injected.GetNodeMapHandle());
            gcstring subtree;
            // The subtree for PayloadSize carries the nodes it depends on, down to the port, but
            // not unrelated ones such as Gain.
            dyn->ExtractIndependentSubtree(ReadFile(Path("device.xml")).c_str(), "", "PayloadSize", subtree);
            NodeMap part;
            part.LoadXMLFromString(subtree);
            CHECK(part.GetNode("PayloadSize") && part.GetNode("WidthReg") && part.GetNode("Device"));
            CHECK(part.GetNode("Gain") == nullptr);
            const std::string merged = "/tmp/test_genapi_engine_merged.xml";
            // The merged file is written to /tmp, loaded back to see the injected value, then
            // removed.
            dyn->MergeXMLFiles(Path("device.xml").c_str(), Path("inject.xml").c_str(), merged.c_str());
            NodeMap m;
            m.LoadXMLFromFile(merged.c_str());
            CHECK_EQ(Get<IInteger>(m, "SensorWidth")->GetValue(), 4096);
            std::remove(merged.c_str());
            gcstring_vector versions;
            dyn->GetSupportedSchemaVersions(versions);
            CHECK(versions.size() == 2 && Str(versions[0]) == "1.0" && Str(versions[1]) == "1.1");
        }
    }

    // ---- registers

    void TestRegisters()
    {
        Device d;
        // Little and big endian, 2- and 4-byte registers.
        CHECK(d.port.Bytes(0x100, 4) == std::vector<uint8_t>({0x80, 0x02, 0, 0}));
        // Height 480 is 0x01E0, stored big-endian as 01 E0 at 0x108.
        CHECK(d.port.Bytes(0x108, 2) == std::vector<uint8_t>({0x01, 0xE0}));
        Get<IInteger>(d.map, "OffsetX")->SetValue(0x108);
        // OffsetX is a big-endian 4-byte register at 0x104, so 0x108 appears as 00 00 01 08.
        CHECK(d.port.Bytes(0x104, 4) == std::vector<uint8_t>({0, 0, 0x01, 0x08}));
        d.port.Poke(0x108, {0x12, 0x34});
        // The second argument makes the read go to the device instead of the cache, so the poked
        // 12 34 comes back as 0x1234.
        CHECK_EQ(Get<IInteger>(d.map, "Height")->GetValue(false, true), 0x1234);

        // Bit fields keep the other bits of their register.
        d.port.Poke(0x120, {0xF0, 0xFF, 0, 0});
        Get<IBoolean>(d.map, "ReverseX")->SetValue(true);
        CHECK(d.port.Bytes(0x120, 4) == std::vector<uint8_t>({0xF8, 0xFF, 0, 0}));
        CHECK(Get<IBoolean>(d.map, "ReverseX")->GetValue());
        Get<IInteger>(d.map, "FlagField")->SetValue(5);
        Get<IInteger>(d.map, "FlagSigned")->SetValue(-2);
        Get<IInteger>(d.map, "FlagA")->SetValue(1);
        // FlagField, FlagSigned and FlagA share this one byte, so the three writes together must
        // leave exactly 0xEB.
        CHECK(d.port.Bytes(0x124, 1) == std::vector<uint8_t>({0xEB}));
        CHECK_EQ(Get<IInteger>(d.map, "FlagSigned")->GetValue(), -2);
        // The ranges come from the fields' bit layouts, e.g. 3 unsigned bits allow 0 to 7, so 8 is
        // out of range.
        CHECK_EQ(Get<IInteger>(d.map, "FlagSigned")->GetMin(), -8);
        CHECK_EQ(Get<IInteger>(d.map, "FlagField")->GetMax(), 7);
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_OUT_OF_RANGE, Get<IInteger>(d.map, "FlagField")->SetValue(8));
        // Big-endian bit numbering: bit 31 is the least significant bit.
        Get<IInteger>(d.map, "HighByte")->SetValue(0xAB);
        // The register is big-endian, so the least significant byte lands at the highest address,
        // 0x12B.
        CHECK(d.port.Bytes(0x128, 4) == std::vector<uint8_t>({0, 0, 0, 0xAB}));

        // Float register and string register.
        Get<IFloat>(d.map, "Gain")->SetValue(6.5);
        double raw;
        std::vector<uint8_t> gainBytes = d.port.Bytes(0x118, 8);
        // The 8 bytes at 0x118 are copied straight into a double, so the register holds the value
        // in host byte order.
        std::memcpy(&raw, gainBytes.data(), 8);
        CHECK_EQ(raw, 6.5);
        Get<IString>(d.map, "DeviceUserID")->SetValue("cam-7");
        // The string register stores the 5 characters and a terminating 0.
        CHECK(d.port.Bytes(0x140, 6) == std::vector<uint8_t>({'c', 'a', 'm', '-', '7', 0}));
        CHECK_EQ(Str(Get<IString>(d.map, "DeviceUserID")->GetValue()), "cam-7");
        CHECK_EQ(Get<IString>(d.map, "DeviceUserID")->GetMaxLength(), 16);
        // The register allows 16 characters and the text has 17, so the write is refused.
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_OUT_OF_RANGE, Get<IString>(d.map, "DeviceUserID")->SetValue("seventeen chars!!"));

        // Raw registers: exact lengths, partial reads, bad arguments refused.
        IRegister *lut = Get<IRegister>(d.map, "LUTTable");
        CHECK_EQ(lut->GetLength(), 8);
        CHECK_EQ(lut->GetAddress(), 0x108);
        uint8_t buf[8] = {0};
        // A partial read of 2 of the 8 bytes is allowed.
        lut->Get(buf, 2);
        CHECK(buf[0] == 0x12 && buf[1] == 0x34);
        const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        lut->Set(bytes, 8);
        CHECK(d.port.Bytes(0x108, 8) == std::vector<uint8_t>(bytes, bytes + 8));
        // Lengths beyond 8 are out of range, while a negative length or a null buffer is an
        // invalid argument; a zero-length read is accepted.
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_OUT_OF_RANGE, lut->Set(bytes, 9));
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_OUT_OF_RANGE, lut->Get(buf, 9));
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT, lut->Get(buf, -1));
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT, lut->Get(nullptr, 4));
        lut->Get(buf, 0);
        // ToString shows the bytes as hex in address order.
        CHECK_EQ(Str(Get<IValue>(d.map, "LUTTable")->ToString()), "0x0102030405060708");

        // Access modes of the register and of the port.
        CHECK_EQ(d.map.GetNode("TemperatureRaw")->GetAccessMode(), RO);
        // Writing a read-only register is refused with a message naming the node.
        EXPECT_ERROR_TEXT(CORVANTIS_ERR_GENICAM_ACCESS, Texts("TemperatureRaw", "not writable"),
                          Get<IInteger>(d.map, "TemperatureRaw")->SetValue(1));
        // With the port NA, nodes over it report NA, and a read is refused before the port is
        // touched, so reads stays 0.
        d.port.access = NA;
        d.port.reads = 0;
        CHECK_EQ(d.map.GetNode("Width")->GetAccessMode(), NA);
        CHECK_EQ(d.map.GetNode("Height")->GetAccessMode(), NA);
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_ACCESS, Get<IInteger>(d.map, "Height")->GetValue());
        CHECK_EQ(d.port.reads, 0);
        // Access is recomputed from the port: restoring RW makes Height RW again at once.
        d.port.access = RW;
        CHECK_EQ(d.map.GetNode("Height")->GetAccessMode(), RW);
    }

    // A port whose device refuses writes: the device's exception reaches the caller unchanged.
    void TestPortErrors()
    {
        // Only Write is overridden, so reads still reach the test memory.
        struct RefusingPort : TestPort
        {
            void Write(const void *, int64_t, int64_t) override
            {
                throw Exception(__LINE__, __FILE__, "Write", "device refuses", CORVANTIS_ERR_INVALID_PARAMETER);
            }
        } port;
        NodeMap map;
        map.LoadXMLFromFile(Path("device.xml").c_str());
        map.Connect(&port);
        // The device's own code and text reach the caller rather than a GenICam error.
        EXPECT_ERROR_TEXT(CORVANTIS_ERR_INVALID_PARAMETER, Texts("device refuses"), Get<IInteger>(map, "Height")->SetValue(4));
    }

    // ---- formulas

    void TestFormulas()
    {
        struct Case
        {
            const char *formula;
            double expected;
            bool integer;
        };
        // integer selects an IntSwissKnife, otherwise a SwissKnife; "7 / 2" therefore gives 3 in
        // one and 3.5 in the other.
        const Case cases[] = {
            {"1 + 2 * 3", 7, true},
            {"(1 + 2) * 3", 9, true},
            {"7 / 2", 3, true},
            {"7 / 2", 3.5, false},
            {"-7 % 3", -1, true},
            {"2 ** 10", 1024, true},
            {"-2 ** 2", -4, true},
            {"2 ** -1", 0.5, false},
            {"0xF0 & 0x3C", 0x30, true},
            {"0xF0 | 0x0F", 0xFF, true},
            {"0xFF ^ 0x0F", 0xF0, true},
            {"~0", -1, true},
            {"1 << 4", 16, true},
            {"256 >> 4", 16, true},
            {"3 = 3", 1, true},
            {"3 <> 3", 0, true},
            {"2 < 3", 1, true},
            {"3 > 2", 1, true},
            {"2 <= 2", 1, true},
            {"2 >= 3", 0, true},
            {"1 && 0", 0, true},
            {"1 || 0", 1, true},
            {"!0", 1, true},
            {"5 > 3 ? 10 : 20", 10, true},
            {"0 ? 1 : 0 ? 2 : 3", 3, true},
            {"SGN(-3)", -1, true},
            {"NEG(4)", -4, true},
            {"ABS(-2.5)", 2.5, false},
            {"SQRT(16)", 4, false},
            {"TRUNC(-2.7)", -2, false},
            {"FLOOR(-2.5)", -3, false},
            {"CEIL(2.1)", 3, false},
            {"ROUND(2.5)", 3, false},
            {"ROUND(1.2345, 2)", 1.23, false},
            {"E", 2.718281828459045, false},
            {"PI()", 3.141592653589793, false},
            {"EXP(0)", 1, false},
            {"LN(E)", 1, false},
            {"LG(1000)", 3, false},
            {"SIN(0) + COS(0)", 1, false},
            {"TAN(0)", 0, false},
            {"ASIN(1)", 1.5707963267948966, false},
            {"ACOS(1)", 0, false},
            {"ATAN(1)", 0.7853981633974483, false},
            {"X * 2 + Y", 2 * 6 + 2.5, false},
            {"X / 4", 1, true},
        };
        // XV and YV are constants that every knife binds to the variables X and Y.
        std::string xml = "<RegisterDescription SchemaMajorVersion=\"1\" SchemaMinorVersion=\"1\">"
                          "<Integer Name=\"XV\"><Value>6</Value></Integer><Float Name=\"YV\"><Value>2.5</Value></Float>";
        int i = 0;
        for (const Case &c : cases)
        {
            std::string f = c.formula;
            std::string escaped;
            for (char ch : f)
                escaped += ch == '<' ? "&lt;" : ch == '>' ? "&gt;" : ch == '&' ? "&amp;" : std::string(1, ch);
            // Knives are named K0, K1, ... by position; the reading loop rebuilds the same names
            // in the same order.
            xml += std::string("<") + (c.integer ? "IntSwissKnife" : "SwissKnife") + " Name=\"K" + std::to_string(i++) +
                   "\"><pVariable Name=\"X\">XV</pVariable><pVariable Name=\"Y\">YV</pVariable><Formula>" + escaped +
                   "</Formula></" + (c.integer ? "IntSwissKnife" : "SwissKnife") + ">";
        }
        // Division by zero is only detected on read, so this load still succeeds.
        xml += "<IntSwissKnife Name=\"DivZero\"><Formula>1 / 0</Formula></IntSwissKnife></RegisterDescription>";
        NodeMap map;
        map.LoadXMLFromString(xml.c_str());
        i = 0;
        for (const Case &c : cases)
        {
            const std::string name = "K" + std::to_string(i++);
            double got = c.integer ? static_cast<double>(Get<IInteger>(map, name.c_str())->GetValue())
                                   : Get<IFloat>(map, name.c_str())->GetValue();
            // Integer results are converted to double and every result is compared within 1e-9 to
            // absorb rounding.
            if (std::fabs(got - c.expected) > 1e-9)
            {
                ++g_failures;
                std::printf("FAIL formula '%s': %.17g != %.17g\n", c.formula, got, c.expected);
            }
            ++g_checks;
        }
        // Knives are read-only and refuse writes with an access error.
        CHECK_EQ(map.GetNode("K0")->GetAccessMode(), RO);
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_ACCESS, Get<IInteger>(map, "K0")->SetValue(1));
        // The run-time error names the knife and the cause.
        EXPECT_ERROR_TEXT(CORVANTIS_ERR_GENICAM_RUN_TIME, Texts("DivZero", "division by zero"),
                          Get<IInteger>(map, "DivZero")->GetValue());
        // ParseSwissKnife checks syntax and that each name exists in this map: XV and YV do,
        // Nobody does not.
        CHECK(map.ParseSwissKnife("XV * 2 + SQRT(YV)"));
        CHECK(!map.ParseSwissKnife("XV +"));
        CHECK(!map.ParseSwissKnife("Nobody * 2"));

        // Formulas of the fixture: expressions and constants, converters both ways.
        Device d;
        // PayloadSize follows Width, Height and the pixel format: 640 * 480 for Mono8, twice that
        // for Mono16.
        CHECK_EQ(Get<IInteger>(d.map, "PayloadSize")->GetValue(), 640 * 480);
        Get<IEnumeration>(d.map, "PixelFormat")->FromString("Mono16");
        CHECK_EQ(Get<IInteger>(d.map, "PayloadSize")->GetValue(), 640 * 480 * 2);
        CHECK_EQ(Get<IInteger>(d.map, "HalfWidth")->GetValue(), 320);
        // HalfWidth is writable through its inverse formula: writing 200 sets Width to 400.
        Get<IInteger>(d.map, "HalfWidth")->SetValue(200);
        CHECK_EQ(Get<IInteger>(d.map, "Width")->GetValue(), 400);
        IFloat *exposure = Get<IFloat>(d.map, "ExposureTime");
        exposure->SetValue(1234.5);
        int64_t rawExposure;
        std::vector<uint8_t> eb = d.port.Bytes(0x110, 8);
        std::memcpy(&rawExposure, eb.data(), 8);
        // The converter stores 1234.5 as 12345 and maps it back exactly.
        CHECK_EQ(rawExposure, 12345);
        CHECK_EQ(exposure->GetValue(), 1234.5);
        // 0x40 0x01 is read little-endian as 0x0140.
        d.port.Poke(0x150, {0x40, 0x01}); // 320 * 0.0625 = 20
        CHECK_EQ(Get<IFloat>(d.map, "DeviceTemperature")->GetValue(false, true), 20.0);
    }

    // ---- ranges, increments and access

    void TestRanges()
    {
        Device d;
        IInteger *width = Get<IInteger>(d.map, "Width");
        CHECK_EQ(width->GetMin(), 16);
        CHECK_EQ(width->GetMax(), 2048);
        CHECK_EQ(width->GetInc(), 16);
        CHECK_EQ(width->GetIncMode(), fixedIncrement);
        // The message names the feature, the rejected value and the range.
        EXPECT_ERROR_TEXT(CORVANTIS_ERR_GENICAM_OUT_OF_RANGE, Texts("Width", "5000", "[16, 2048]"), width->SetValue(5000));
        // 648 is off the grid that starts at the minimum 16: 648 - 16 = 632 is not a multiple of
        // 16.
        EXPECT_ERROR_TEXT(CORVANTIS_ERR_GENICAM_OUT_OF_RANGE, Texts("Width", "648", "increment 16"), width->SetValue(648));
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_OUT_OF_RANGE, width->SetValue(0));
        // Failed writes leave the value unchanged.
        CHECK_EQ(width->GetValue(), 640);
        // The maximum follows OffsetX through the formula.
        Get<IInteger>(d.map, "OffsetX")->SetValue(1024);
        CHECK_EQ(width->GetMax(), 1024);
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_OUT_OF_RANGE, width->SetValue(1040));
        // ImposeMax can only narrow the range further, here to 512.
        width->ImposeMax(512);
        CHECK_EQ(width->GetMax(), 512);

        IInteger *binning = Get<IInteger>(d.map, "BinningHorizontal");
        // With a list increment only the listed values 1, 2 and 4 are accepted.
        CHECK_EQ(binning->GetIncMode(), listIncrement);
        int64_autovector_t valid = binning->GetListOfValidValues();
        CHECK(valid.size() == 3 && valid[0] == 1 && valid[1] == 2 && valid[2] == 4);
        binning->SetValue(4);
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_OUT_OF_RANGE, binning->SetValue(3));
        // Indexing past the end of the value list throws instead of reading past it.
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_OUT_OF_RANGE, valid[3]);

        IFloat *exposure = Get<IFloat>(d.map, "ExposureTime");
        CHECK_EQ(exposure->GetMin(), 10.0);
        EXPECT_ERROR_TEXT(CORVANTIS_ERR_GENICAM_OUT_OF_RANGE, Texts("ExposureTime", "[10, 1000000]"), exposure->SetValue(5));
        // NaN is out of every range.
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_OUT_OF_RANGE, exposure->SetValue(std::nan("")));
        CHECK_EQ(exposure->GetDisplayNotation(), fnFixed);
        CHECK_EQ(Str(exposure->GetUnit()), "us");

        // Locks, imposed and conditional access.
        CHECK_EQ(d.map.GetNode("Width")->GetAccessMode(), RW);
        // Setting TLParamsLocked makes Width read-only; clearing it gives write access back.
        Get<IInteger>(d.map, "TLParamsLocked")->SetValue(1);
        CHECK_EQ(d.map.GetNode("Width")->GetAccessMode(), RO);
        EXPECT_ERROR_TEXT(CORVANTIS_ERR_GENICAM_ACCESS, Texts("Width", "not writable"), width->SetValue(320));
        Get<IInteger>(d.map, "TLParamsLocked")->SetValue(0);
        width->SetValue(320);
        CHECK_EQ(d.map.GetNode("SensorWidth")->GetAccessMode(), RO);
        // ImposeAccessMode caps the mode the node would otherwise report.
        d.map.GetNode("Gain")->ImposeAccessMode(RO);
        CHECK_EQ(d.map.GetNode("Gain")->GetAccessMode(), RO);
        // TriggerSoftware is NA until TriggerMode is On, and then write-only, so Execute works.
        CHECK_EQ(d.map.GetNode("TriggerSoftware")->GetAccessMode(), NA);
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_ACCESS, Get<ICommand>(d.map, "TriggerSoftware")->Execute());
        Get<IEnumeration>(d.map, "TriggerMode")->FromString("On");
        CHECK_EQ(d.map.GetNode("TriggerSoftware")->GetAccessMode(), WO);
        Get<ICommand>(d.map, "TriggerSoftware")->Execute();

        // Verify on read checks the value against the current range.
        d.port.Poke(0x100, {0x11, 0, 0, 0});
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_OUT_OF_RANGE, width->GetValue(true, true));
        CHECK_EQ(width->GetValue(false, false), 17);

        // Texts.
        CHECK_EQ(Str(Get<IValue>(d.map, "DeviceIP")->ToString()), "192.168.1.1");
        Get<IValue>(d.map, "DeviceIP")->FromString("10.0.0.2");
        CHECK_EQ(Get<IInteger>(d.map, "DeviceIP")->GetValue(), 0x0A000002);
        // Trailing characters are refused while a 0x prefix is accepted, so "0x20" gives 32.
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT, Get<IValue>(d.map, "Height")->FromString("12abc"));
        Get<IValue>(d.map, "Height")->FromString("0x20");
        CHECK_EQ(Get<IInteger>(d.map, "Height")->GetValue(), 32);
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_ACCESS, Get<IString>(d.map, "DeviceVendorName")->SetValue("x"));
    }

    // ---- selectors

    void TestSelectors()
    {
        Device d;
        IInteger *index = Get<IInteger>(d.map, "LUTIndex");
        IInteger *lut = Get<IInteger>(d.map, "LUTValue");
        // LUTValue is selected by LUTIndex: each index keeps its own value, here -1, -11, -21,
        // -31.
        for (int i = 0; i < 4; ++i)
        {
            index->SetValue(i);
            lut->SetValue(-10 * i - 1);
        }
        for (int i = 0; i < 4; ++i)
        {
            index->SetValue(i);
            CHECK_EQ(lut->GetValue(), -10 * i - 1);
        }
        // Index 3 holds -31, 0xFFFFFFE1, stored little-endian at 0x20C, the address LUTValue
        // reports while index 3 is selected.
        CHECK(d.port.Bytes(0x20C, 4) == std::vector<uint8_t>({0xE1, 0xFF, 0xFF, 0xFF}));
        CHECK_EQ(Get<IRegister>(d.map, "LUTValue")->GetAddress(), 0x20C);

        IEnumeration *selector = Get<IEnumeration>(d.map, "BalanceRatioSelector");
        IFloat *ratio = Get<IFloat>(d.map, "BalanceRatio");
        // The selector starts on Red with 1.25; each entry keeps its own ratio, so writing 3.0
        // under Blue leaves Red at 1.25.
        CHECK_EQ(ratio->GetValue(), 1.25);
        selector->FromString("Green");
        CHECK_EQ(ratio->GetValue(), 1.0);
        selector->FromString("Blue");
        CHECK_EQ(ratio->GetValue(), 2.5);
        ratio->SetValue(3.0);
        selector->FromString("Red");
        CHECK_EQ(ratio->GetValue(), 1.25);
        selector->FromString("Blue");
        CHECK_EQ(ratio->GetValue(), 3.0);

        INode *sel = d.map.GetNode("BalanceRatioSelector");
        // Only the selector reports IsSelector; selected and selecting features link
        // BalanceRatioSelector and BalanceRatio both ways.
        CHECK(sel->IsSelector());
        CHECK(!d.map.GetNode("BalanceRatio")->IsSelector());
        FeatureList_t selected, selecting;
        sel->GetSelectedFeatures(selected);
        CHECK(selected.size() == 1 && selected[0]->GetNode() == d.map.GetNode("BalanceRatio"));
        d.map.GetNode("BalanceRatio")->GetSelectingFeatures(selecting);
        CHECK(selecting.size() == 1 && selecting[0]->GetNode() == sel);

        // Stepping through every setting, then back.
        CSelectorSet set(d.map.GetNode("BalanceRatio"));
        CHECK(!set.IsEmpty());
        std::vector<double> seen;
        // SetFirst and SetNext walk the selector through Red, Green and Blue, giving 1.25, 1.0 and
        // then the 3.0 written under Blue.
        for (bool more = set.SetFirst(); more; more = set.SetNext())
            seen.push_back(ratio->GetValue());
        CHECK(seen == std::vector<double>({1.25, 1.0, 3.0}));
        // Restore puts the selector back to Blue, where it was before SetFirst.
        set.Restore();
        CHECK_EQ(Str(selector->ToString()), "Blue");
        // A node that no selector affects gives an empty set.
        CHECK(CSelectorSet(d.map.GetNode("Gain")).IsEmpty());
    }

    // ---- caching, invalidation, callbacks, polling

    struct Counter
    {
        // Counts notifications through the member-function form of Register.
        int calls = 0;
        void OnChange(INode *) { ++calls; }
    };

    void TestCachingAndCallbacks()
    {
        Device d;
        IInteger *width = Get<IInteger>(d.map, "Width");
        // WriteThrough: the written value is cached, reads do not reach the device.
        d.port.reads = 0;
        // Width is WriteThrough: the written value is kept in the cache, so the two reads that
        // follow do not touch the port.
        width->SetValue(320, false);
        CHECK_EQ(width->GetValue(), 320);
        CHECK_EQ(width->GetValue(), 320);
        CHECK_EQ(d.port.reads, 0);
        CHECK(Get<IValue>(d.map, "WidthReg")->IsValueCacheValid());
        // Bypassing the cache costs exactly one port read.
        width->GetValue(false, true);
        CHECK_EQ(d.port.reads, 1);
        // A device-side change stays invisible until invalidated.
        d.port.Poke(0x100, {0x00, 0x02, 0, 0});
        CHECK_EQ(width->GetValue(), 320);
        d.map.GetNode("WidthReg")->InvalidateNode();
        CHECK_EQ(width->GetValue(), 512);
        // NoCache registers are read every time.
        IInteger *start = Get<IInteger>(d.map, "AcquisitionStartReg");
        d.port.reads = 0;
        start->GetValue();
        start->GetValue();
        // A NoCache register is read from the device on each GetValue.
        CHECK_EQ(d.port.reads, 2);
        CHECK_EQ(d.map.GetNode("AcquisitionStart")->GetCachingMode(), NoCache);
        CHECK_EQ(d.map.GetNode("Width")->GetCachingMode(), WriteThrough);

        // WriteAround: a write leaves the cache empty, the next read refills it.
        NodeMap around;
        // A minimal map: one RW WriteAround register and a port P.
        around.LoadXMLFromString("<RegisterDescription><IntReg Name=\"R\"><Address>0</Address><Length>4</Length>"
                                 "<AccessMode>RW</AccessMode><Cachable>WriteAround</Cachable></IntReg>"
                                 "<Port Name=\"P\"/></RegisterDescription>");
        TestPort aroundPort;
        around.Connect(&aroundPort);
        IInteger *r = Get<IInteger>(around, "R");
        r->SetValue(7, false);
        // After a WriteAround write the cache is empty; the first read refills it, so two reads
        // cost one port read.
        CHECK(!Get<IValue>(around, "R")->IsValueCacheValid());
        aroundPort.reads = 0;
        CHECK_EQ(r->GetValue(), 7);
        CHECK_EQ(r->GetValue(), 7);
        CHECK_EQ(aroundPort.reads, 1);

        // Command completion follows the device register.
        ICommand *cmd = Get<ICommand>(d.map, "AcquisitionStart");
        // IsDone reads the command register: still set after Execute, done once the device clears
        // it.
        cmd->Execute();
        CHECK(!cmd->IsDone());
        d.port.Poke(0x130, {0, 0, 0, 0});
        CHECK(cmd->IsDone());

        // pInvalidator: writing Height drops LUTTable's cache.
        uint8_t buf[2];
        // The first Get caches LUTTable; writing Height invalidates that cache, so the second Get
        // sees Height's big-endian 01 02 at the shared address 0x108.
        Get<IRegister>(d.map, "LUTTable")->Get(buf, 2);
        Get<IInteger>(d.map, "Height")->SetValue(0x0102);
        Get<IRegister>(d.map, "LUTTable")->Get(buf, 2);
        CHECK(buf[0] == 0x01 && buf[1] == 0x02);

        // Callbacks fire for the written node and everything depending on it.
        Counter onWidth, onPayload, onOffsetMax;
        CallbackHandleType hw = Register(d.map.GetNode("Width"), onWidth, &Counter::OnChange);
        CallbackHandleType hp = Register(d.map.GetNode("PayloadSize"), onPayload, &Counter::OnChange);
        Register(d.map.GetNode("OffsetXMax"), onOffsetMax, &Counter::OnChange);
        // Handles are positive and distinct.
        CHECK(hw > 0 && hp > 0 && hw != hp);
        // A Width write notifies Width and the nodes depending on it, once each; a Height write
        // notifies PayloadSize but not Width.
        width->SetValue(256);
        CHECK_EQ(onWidth.calls, 1);
        CHECK_EQ(onPayload.calls, 1);
        CHECK_EQ(onOffsetMax.calls, 1);
        Get<IInteger>(d.map, "Height")->SetValue(100);
        CHECK_EQ(onWidth.calls, 1);
        CHECK_EQ(onPayload.calls, 2);
        // Deregister succeeds once; a second call with the same handle returns false.
        CHECK(Deregister(hp));
        CHECK(!Deregister(hp));
        width->SetValue(128);
        CHECK_EQ(onPayload.calls, 2);
        // Deregistering through the node itself also works.
        CHECK(d.map.GetNode("Width")->DeregisterCallback(hw));

        // A callback runs outside the map's lock: it may read nodes, even from another thread.
        int64_t seenPayload = -1;
        bool otherThreadRead = false;
        // The callback reads another node and makes a second thread read too; this completes only
        // if callbacks run without the map's lock held. 64 * 100 is Width times Height in Mono8.
        CallbackHandleType h = Register(d.map.GetNode("Width"), [&](INode *) {
            seenPayload = Get<IInteger>(d.map, "PayloadSize")->GetValue();
            std::thread t([&] { otherThreadRead = Get<IInteger>(d.map, "Height")->GetValue() == 100; });
            t.join();
        });
        width->SetValue(64);
        CHECK_EQ(seenPayload, 64 * 100);
        CHECK(otherThreadRead);
        Deregister(h);

        // A callback that throws: the others still run and the writer sees the error.
        int after = 0;
        // The first callback throws; the second must still run, the value stays written, and
        // SetValue rethrows the callback's error.
        CallbackHandleType h1 = Register(d.map.GetNode("Width"), [](INode *) {
            throw Exception(__LINE__, __FILE__, "cb", "callback failed", CORVANTIS_ERR_ERROR);
        });
        CallbackHandleType h2 = Register(d.map.GetNode("Width"), [&](INode *) { ++after; });
        EXPECT_ERROR_TEXT(CORVANTIS_ERR_ERROR, Texts("callback failed"), width->SetValue(96));
        CHECK_EQ(after, 1);
        CHECK_EQ(width->GetValue(), 96);
        Deregister(h1);
        Deregister(h2);
        // A null callback is refused.
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT, d.map.GetNode("Width")->RegisterCallback(nullptr));

        // Polling invalidates the polled register once its period has passed.
        Counter onTemp;
        // The first read fills the cache, so the polls alone decide when the port is read again.
        Register(d.map.GetNode("DeviceTemperature"), onTemp, &Counter::OnChange);
        Get<IFloat>(d.map, "DeviceTemperature")->GetValue();
        d.port.reads = 0;
        // After 500 the cached temperature is still used: no port read and no callback.
        d.map.Poll(500);
        Get<IFloat>(d.map, "DeviceTemperature")->GetValue();
        CHECK_EQ(d.port.reads, 0);
        CHECK_EQ(onTemp.calls, 0);
        // The further 600 invalidates the register, notifies once, and the next read goes to the
        // port.
        d.map.Poll(600);
        CHECK_EQ(onTemp.calls, 1);
        Get<IFloat>(d.map, "DeviceTemperature")->GetValue();
        CHECK_EQ(d.port.reads, 1);
        // Extreme elapsed times are accepted; the count rising from 1 to 3 shows that two of these
        // three polls fire.
        d.map.Poll(INT64_MAX);
        d.map.Poll(INT64_MAX);
        d.map.Poll(-5);
        CHECK_EQ(onTemp.calls, 3);
    }

    // Writers, readers and (de)registrations from several threads: no deadlock, no lost update.
    void TestThreads()
    {
        Device d;
        std::atomic<int> notified{0};
        // The callback reads the node it was notified for, which must not deadlock against the
        // writers.
        CallbackHandleType h = Register(d.map.GetNode("PayloadSize"), [&](INode *node) {
            dynamic_cast<IInteger *>(node)->GetValue();
            ++notified;
        });
        std::vector<std::thread> threads;
        for (int t = 0; t < 2; ++t)
            threads.emplace_back([&, t] {
                // i % 8 cycles 0 to 7, so writes run through 16, 32, ..., 128.
                for (int i = 0; i < 500; ++i)
                    (t ? Get<IInteger>(d.map, "Height") : Get<IInteger>(d.map, "Width"))->SetValue(16 * (1 + i % 8));
            });
        // Registering and deregistering run alongside the writers and readers.
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i)
                Deregister(Register(d.map.GetNode("Width"), [](INode *) {}));
        });
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i)
                Get<IInteger>(d.map, "PayloadSize")->GetValue();
        });
        for (std::thread &t : threads)
            t.join();
        // Each of the 2 * 500 writes notifies PayloadSize once, so no notification may be lost or
        // doubled.
        CHECK_EQ(notified.load(), 1000);
        // The last i is 499, and 499 % 8 = 3 gives 16 * 4 = 64 for both Width and Height in Mono8.
        CHECK_EQ(Get<IInteger>(d.map, "PayloadSize")->GetValue(), 64 * 64); // the last writes set 64
        Deregister(h);
    }

    // ---- enumerations

    void TestEnumerations()
    {
        Device d;
        IEnumeration *pf = Get<IEnumeration>(d.map, "PixelFormat");
        StringList_t symbolics;
        pf->GetSymbolics(symbolics);
        // Only available entries are listed: Mono8 and Mono16, though RGB8 is defined.
        CHECK(symbolics.size() == 2 && Str(symbolics[0]) == "Mono8" && Str(symbolics[1]) == "Mono16");
        NodeList_t entries;
        pf->GetEntries(entries);
        CHECK_EQ(entries.size(), 2u);
        // GetEntryByName finds an entry whether or not it is available; names that are not defined
        // give nullptr.
        CHECK(pf->GetEntryByName("RGB8") != nullptr);
        CHECK(pf->GetEntryByName("Mono12") == nullptr);
        CHECK(pf->GetEntryByName("NoSuch") == nullptr);
        // GetEntry looks up by the device value and yields nullptr for an unknown one.
        CHECK_EQ(Str(pf->GetEntry(17825799)->GetSymbolic()), "Mono16");
        CHECK(pf->GetEntry(12345) == nullptr);
        CHECK_EQ(pf->GetEntryByName("Mono8")->GetNumericValue(), 8.0);
        // An unavailable entry is an access error naming it; an unknown value is out of range; an
        // unknown name an invalid argument.
        EXPECT_ERROR_TEXT(CORVANTIS_ERR_GENICAM_ACCESS, Texts("RGB8"), pf->FromString("RGB8"));
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_OUT_OF_RANGE, pf->SetIntValue(12345));
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT, pf->FromString("NoSuch"));
        // IsColor makes RGB8 available, so the list grows to 3.
        Get<IInteger>(d.map, "IsColor")->SetValue(1);
        pf->GetSymbolics(symbolics);
        CHECK_EQ(symbolics.size(), 3u);
        *pf = "RGB8";
        // The operator forms assign and read the symbolic name.
        CHECK_EQ(Str(**pf), "RGB8");
        CHECK_EQ(pf->GetIntValue(), 35127316);
        pf->SetIntValue(17301505);
        CHECK_EQ(Str(pf->GetCurrentEntry()->GetSymbolic()), "Mono8");
        // 9 matches no entry: GetCurrentEntry gives nullptr and a verified GetIntValue is out of
        // range.
        d.port.Poke(0x10C, {9, 0, 0, 0});
        CHECK(pf->GetCurrentEntry(false, true) == nullptr);
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_OUT_OF_RANGE, pf->GetIntValue(true, false));
    }

    // Typed view: enum indexes are matched to entries by name, not by the device's values.
    void TestTypedEnumeration()
    {
        Device d;
        CEnumerationTRef<TriggerModeEnums> typed;
        // An unbound typed view reports NI and refuses values with a logical error.
        CHECK_EQ(typed.GetAccessMode(), NI);
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_LOGICAL, typed.GetValue());
        typed.SetReference(d.map.GetNode("TriggerMode"));
        CHECK_EQ(typed.GetValue(), TriggerMode_Off);
        typed.SetValue(TriggerMode_On);
        CHECK_EQ(Str(Get<IEnumeration>(d.map, "TriggerMode")->ToString()), "On");
        CHECK(typed() == TriggerMode_On);
        CHECK(typed.GetEntry(TriggerMode_Off) == Get<IEnumeration>(d.map, "TriggerMode")->GetEntryByName("Off"));
        // A value outside the enum's members has no entry and is refused on SetValue.
        CHECK(typed.GetEntry(static_cast<TriggerModeEnums>(7)) == nullptr);
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT, typed.SetValue(static_cast<TriggerModeEnums>(7)));
        // The typed view and the map's node share one state.
        typed.GetNodeHandle();
        IEnumeration &asEnum = typed;
        // The IEnumeration view of the same object sees the value written through the typed view.
        CHECK_EQ(asEnum.GetIntValue(), 1);
        // A null handle unbinds the view again.
        typed.SetNodeHandle(nullptr);
        CHECK_EQ(typed.GetAccessMode(), NI);
    }

    // ---- feature bags

    void TestFeatureBag()
    {
        Device d;
        Get<IInteger>(d.map, "Width")->SetValue(800);
        Get<IFloat>(d.map, "Gain")->SetValue(3.25);
        Get<IString>(d.map, "DeviceUserID")->SetValue("tab\there");
        Get<IEnumeration>(d.map, "TriggerMode")->FromString("On");
        IEnumeration *selector = Get<IEnumeration>(d.map, "BalanceRatioSelector");
        IFloat *ratio = Get<IFloat>(d.map, "BalanceRatio");
        // Blue and Green get their own ratios, then Green stays selected; LUT entries get 100 to
        // 103 and index 2 stays selected.
        selector->FromString("Blue");
        ratio->SetValue(4.5);
        selector->FromString("Green");
        ratio->SetValue(0.75);
        IInteger *lutIndex = Get<IInteger>(d.map, "LUTIndex");
        for (int i = 0; i < 4; ++i)
        {
            lutIndex->SetValue(i);
            Get<IInteger>(d.map, "LUTValue")->SetValue(100 + i);
        }
        lutIndex->SetValue(2);

        CFeatureBag bag;
        // Storing walks the selectors but puts them back, so Green and index 2 are still selected
        // afterwards.
        const int64_t n = bag.StoreToBag(&d.map);
        CHECK(n > 10);
        CHECK_EQ(Str(selector->ToString()), "Green");
        CHECK_EQ(lutIndex->GetValue(), 2);
        const std::string text = bag.ToString().c_str();
        // Each line is name TAB value newline; a tab inside a value is written as backslash-t, and
        // features that cannot be written are left out.
        CHECK(text.find("Width\t800\n") != std::string::npos);
        CHECK(text.find("DeviceUserID\ttab\\there\n") != std::string::npos);
        CHECK(text.find("DeviceVendorName") == std::string::npos); // not writable

        // Text round trip.
        CFeatureBag copy;
        copy.FromString(text.c_str());
        // Parsing the text back gives a bag equal to the original.
        CHECK(copy == bag);

        // Replay into a fresh device: every selected value comes back.
        Device other;
        gcstring_vector errors;
        // Replaying into a fresh device must succeed with an empty error list; any errors are
        // printed to help diagnose a failure.
        CHECK(copy.LoadFromBag(&other.map, true, &errors));
        CHECK_EQ(errors.size(), 0u);
        for (size_t i = 0; i < errors.size(); ++i)
            std::printf("  bag error: %s\n", errors[i].c_str());
        CHECK_EQ(Get<IInteger>(other.map, "Width")->GetValue(), 800);
        CHECK_EQ(Get<IFloat>(other.map, "Gain")->GetValue(), 3.25);
        CHECK_EQ(Str(Get<IString>(other.map, "DeviceUserID")->GetValue()), "tab\there");
        CHECK_EQ(Str(Get<IEnumeration>(other.map, "TriggerMode")->ToString()), "On");
        IEnumeration *sel2 = Get<IEnumeration>(other.map, "BalanceRatioSelector");
        // The selector ends on Green as stored, while Blue's 4.5 was restored as well.
        CHECK_EQ(Str(sel2->ToString()), "Green");
        sel2->FromString("Blue");
        CHECK_EQ(Get<IFloat>(other.map, "BalanceRatio")->GetValue(), 4.5);
        for (int i = 0; i < 4; ++i)
        {
            Get<IInteger>(other.map, "LUTIndex")->SetValue(i);
            CHECK_EQ(Get<IInteger>(other.map, "LUTValue")->GetValue(), 100 + i);
        }

        // Failures are listed and loading goes on.
        CFeatureBag broken;
        // Width 33 is off the increment (33 - 16 = 17) and NoSuchFeature is unknown, so 2 errors
        // are listed; the comment line is skipped and Height 77 still loads.
        broken.FromString("# comment\nWidth\t33\nNoSuchFeature\t1\nHeight\t77\n");
        gcstring_vector list;
        CHECK(!broken.LoadFromBag(&other.map, true, &list));
        CHECK_EQ(list.size(), 2u);
        CHECK_EQ(Get<IInteger>(other.map, "Height")->GetValue(), 77);
        // Without an error list the result is still false.
        CHECK(!broken.LoadFromBag(&other.map));
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT, broken.LoadFromBag(nullptr));
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT, broken.StoreToBag(nullptr));

        CFeatureBag limited;
        // A limit of 3 stores exactly 3 features.
        CHECK_EQ(limited.StoreToBag(&d.map, 3), 3);

        // Stream form with comments.
        std::stringstream ss;
        ss << bag;
        CFeatureBag streamed;
        ss >> streamed;
        CHECK(streamed == bag);
        std::istringstream comments("# one\n\n# two\nWidth\t16\n");
        // EatComments skips comment and blank lines and leaves the stream at the first data line.
        EatComments(comments);
        std::string rest;
        std::getline(comments, rest);
        CHECK_EQ(rest, "Width\t16");
    }

    // ---- pointers, helpers, lists, utilities

    void TestPointersAndHelpers()
    {
        Device d;
        CIntegerPtr width(d.map.GetNode("Width"));
        CIntegerPtr notInt(d.map.GetNode("PixelFormat"));
        // A CIntegerPtr to an enumeration node is empty: it equals 0 and nullptr, and
        // dereferencing it throws a logical error with that message.
        CHECK(width.IsValid() && !notInt.IsValid());
        CHECK(notInt == 0 && notInt == nullptr);
        EXPECT_ERROR_TEXT(CORVANTIS_ERR_GENICAM_LOGICAL, Texts("LogicalErrorException NULL pointer dereferenced"),
                          notInt->GetValue());
        // Comparing a pointer with any integer other than 0 is a logical error.
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_LOGICAL, (void)(notInt == 5));
        CHECK(IsReadable(width) && IsWritable(width) && !IsAvailable(notInt));
        CHECK(!IsAvailable(static_cast<IBase *>(nullptr)));
        // The undefined mode counts as available, WO is not readable, and NA is still implemented.
        CHECK(IsAvailable(_UndefinedAccesMode) && !IsReadable(WO) && IsImplemented(NA));
        // Combine keeps only the rights both modes give: RO and WO give NA, RW and RO give RO.
        CHECK_EQ(Combine(RO, WO), NA);
        CHECK_EQ(Combine(RW, RO), RO);
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_LOGICAL, GetInterfaceName(nullptr));

        CFloatPtr gain(d.map.GetNode("Gain"));
        // Gain's integer alias is GainRaw; it has no enumeration alias, and asking an empty
        // pointer is a logical error.
        CHECK(gain.GetIntAlias() == Get<IInteger>(d.map, "GainRaw"));
        CHECK(gain.GetEnumAlias() == nullptr);
        CFloatPtr empty;
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_LOGICAL, empty.GetIntAlias());

        CNodeMapDynPtr dynOfNodeMap(&d.map);
        CDeviceInfoPtr info(&d.map);
        // Cast to a node-map pointer, the NodeMap gives device information but no dynamic
        // interface.
        CHECK(!dynOfNodeMap.IsValid() && info.IsValid());
        CHECK_EQ(Str(info->GetModelName()), "EngineModel");

        // Node references share the node's state.
        IntegerNode ref;
        CHECK_EQ(ref.GetAccessMode(), NI);
        ref.SetReference(d.map.GetNode("Width"));
        ref.SetValue(160);
        CHECK_EQ(width->GetValue(), 160);
        ref.SetReference(static_cast<INode *>(nullptr));
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_LOGICAL, ref.GetValue());

        // _Ptr redirects a NodeMap; pointing it at itself does not recurse forever.
        NodeMap loop;
        CHECK(loop._Ptr == nullptr);
        // Pointing _Ptr at the map itself gives a logical error instead of endless forwarding;
        // pointed at d.map, calls go there; cleared, the map's own empty contents show.
        loop._Ptr = &loop;
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_LOGICAL, loop.GetNode("Width"));
        loop._Ptr = &d.map;
        CHECK(loop.GetNode("Width") == d.map.GetNode("Width"));
        loop._Ptr = nullptr;
        CHECK_EQ(loop.GetNumNodes(), 0u);

        node_vector nv;
        // node_vector checks bounds: at and pop_back on an empty vector and erase at end() are out
        // of range.
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_OUT_OF_RANGE, nv.at(0));
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_OUT_OF_RANGE, nv.pop_back());
        nv.push_back(nullptr);
        nv.insert(nv.begin(), d.map.GetNode("Width"));
        CHECK(nv.size() == 2 && nv.at(0) == d.map.GetNode("Width"));
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_OUT_OF_RANGE, nv.erase(nv.end()));
        nv.erase(nv.begin());
        CHECK(nv.size() == 1 && nv.front() == nullptr);

        // Utilities.
        gcstring_vector tokens;
        // Consecutive delimiters give no empty token, so "a  b,c" yields 3 tokens.
        CHECK_EQ(GenICam::Tokenize("a  b,c", tokens, " ,"), 3u);
        CHECK(tokens.size() == 3 && Str(tokens[2]) == "c");
        // Space, slash and the two UTF-8 bytes of the letter are percent-encoded.
        CHECK_EQ(Str(GenICam::UrlEncode("a b/ä")), "a%20b%2F%C3%A4");
        // Decoding turns + into a space and leaves the malformed %zz as it is.
        CHECK_EQ(Str(GenICam::UrlDecode("a%20b%2F%C3%A4+x%zz")), "a b/ä x%zz");
        setenv("ENGINE_TEST_VAR", "value", 1);
        gcstring buffer("x=$(ENGINE_TEST_VAR) y=${ENGINE_TEST_VAR} z");
        GenICam::ReplaceEnvironmentVariables(buffer, true);
        // Both $(...) and ${...} are expanded, and true makes spaces in the result come out as
        // %20.
        CHECK_EQ(Str(buffer), "x=value%20y=value%20z");
        CHECK(GenICam::DoesEnvironmentVariableExist("ENGINE_TEST_VAR"));
        // With GENICAM_CACHE unset the cache folder is a run-time error until one is set.
        unsetenv("GENICAM_CACHE");
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_RUN_TIME, GenICam::GetGenICamCacheFolder());
        GenICam::SetGenICamCacheFolder("/tmp/cache");
        CHECK_EQ(Str(GenICam::GetGenICamCacheFolder()), "/tmp/cache");
        gcstring_vector files;
        // The wildcard search yields bare file names.
        GenICam::GetFiles((g_dir + "/*.zip").c_str(), files);
        CHECK(files.size() == 1 && Str(files[0]) == "device.zip");
        // The module path of a library function names the library holding it.
        CHECK(std::string(GenICam::GetModulePathFromFunction(reinterpret_cast<void *>(&GenICam::UrlEncode)).c_str())
                  .find("libCorvantis") != std::string::npos);
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_BAD_ALLOCATION, GenICam::ThrowBadAlloc());
    }

    // ---- the emulator's interface

    void TestEmulatorInterface()
    {
        TestPort port;
        // CreateNodeMap loads the description, names the device Cam0 and connects the port through
        // the node named Device.
        std::unique_ptr<NodeMap> map = engine::CreateNodeMap(ReadFile(Path("device.xml")), &port, "Cam0", "Device");
        CHECK_EQ(Str(map->GetDeviceName()), "Cam0");
        INodeMapDyn *dyn = static_cast<INodeMapDyn *>(map->GetNodeMapHandle());
        // A map made for the emulator refuses clearing and reloading; an unknown port node is an
        // invalid argument.
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_ACCESS, dyn->ClearAllNodes());
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_ACCESS, map->LoadXMLFromString("<RegisterDescription/>"));
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT,
                     engine::CreateNodeMap(ReadFile(Path("device.xml")), &port, "Cam1", "NoSuchPort"));

        // Internal writes pass read-only access and ranges, and still notify.
        INode *temp = engine::FindNode(*map, "TemperatureRaw");
        CHECK(temp != nullptr && engine::FindNode(*map, "Nope") == nullptr);
        Counter onTemperature;
        Register(map->GetNode("DeviceTemperature"), onTemperature, &Counter::OnChange);
        // Internal writes pass read-only access and notify dependents: 480 * 0.0625 = 30 degrees.
        engine::SetIntInternal(temp, 480);
        CHECK_EQ(onTemperature.calls, 1);
        CHECK_EQ(Get<IFloat>(*map, "DeviceTemperature")->GetValue(), 30.0);
        CHECK_EQ(engine::GetIntInternal(temp), 480);
        // 17 is off the increment of 16 but is still written.
        engine::SetIntInternal(map->GetNode("Width"), 17); // off the increment: the device decides
        CHECK_EQ(Get<IInteger>(*map, "Width")->GetValue(), 17);
        engine::SetStringInternal(map->GetNode("DeviceVendorName"), "Other Vendor");
        CHECK_EQ(engine::GetStringInternal(map->GetNode("DeviceVendorName")), "Other Vendor");
        engine::SetEnumInternal(map->GetNode("PixelFormat"), "RGB8"); // not available to users
        CHECK_EQ(engine::GetStringInternal(map->GetNode("PixelFormat")), "RGB8");
        // Enumeration writes need an enumeration node, and a null node is refused.
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT, engine::SetEnumInternal(map->GetNode("Width"), "x"));
        EXPECT_ERROR(CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT, engine::SetIntInternal(nullptr, 1));

        // Device-side changes reach the callbacks.
        port.Poke(0x150, {0, 0});
        // After a device-side change, Invalidate alone notifies the dependent callbacks.
        engine::Invalidate(temp);
        CHECK_EQ(onTemperature.calls, 2);

        // After-write hooks run on every write and may touch other nodes.
        int hookCalls = 0;
        // The hook writes TLParamsLocked, which makes Width read-only; once removed it no longer
        // runs on Execute.
        const int hook = engine::AddAfterWriteHook(map->GetNode("AcquisitionStart"), [&](INode *) {
            ++hookCalls;
            engine::SetIntInternal(engine::FindNode(*map, "TLParamsLocked"), 1);
        });
        Get<ICommand>(*map, "AcquisitionStart")->Execute();
        CHECK_EQ(hookCalls, 1);
        CHECK_EQ(map->GetNode("Width")->GetAccessMode(), RO);
        engine::RemoveAfterWriteHook(map->GetNode("AcquisitionStart"), hook);
        Get<ICommand>(*map, "AcquisitionStart")->Execute();
        CHECK_EQ(hookCalls, 1);

        // Typed views are made once per node and type.
        IEnumerationT<TriggerModeEnums> *t1 = engine::EnumT<TriggerModeEnums>(map.get(), "TriggerMode");
        // The typed view is made once per node and type; a node of another type yields nullptr.
        CHECK(t1 != nullptr && t1 == engine::EnumT<TriggerModeEnums>(map.get(), "TriggerMode"));
        CHECK(engine::EnumT<TriggerModeEnums>(map.get(), "Width") == nullptr);
        t1->SetValue(TriggerMode_On);
        CHECK_EQ(Str(Get<IEnumeration>(*map, "TriggerMode")->ToString()), "On");

        // Callbacks wait for the guard.
        Counter onWidth;
        Register(map->GetNode("Width"), onWidth, &Counter::OnChange);
        {
            // While the guard is held callbacks wait; the two writes give one notification when it
            // is released.
            engine::MapGuard guard(*map);
            engine::SetIntInternal(map->GetNode("Width"), 64);
            engine::SetIntInternal(map->GetNode("Width"), 80);
            CHECK_EQ(onWidth.calls, 0);
        }
        CHECK_EQ(onWidth.calls, 1);
    }

    // ---- figures

    std::string GeneratedDescription(int features)
    {
        // Features cycle through four kinds by i % 4: a register-backed integer at address i * 8,
        // a constant float, a two-entry enumeration, and a knife over F(i-3), which is always a
        // register-backed integer.
        std::string xml = "<RegisterDescription ModelName=\"Big\" VendorName=\"Bench\" SchemaMajorVersion=\"1\" "
                          "SchemaMinorVersion=\"1\"><Category Name=\"Root\">";
        for (int i = 0; i < features; ++i)
            xml += "<pFeature>F" + std::to_string(i) + "</pFeature>";
        xml += "</Category>";
        for (int i = 0; i < features; ++i)
        {
            const std::string n = std::to_string(i);
            switch (i % 4)
            {
            case 0:
                xml += "<Integer Name=\"F" + n + "\"><ToolTip>Feature " + n + "</ToolTip><Streamable>Yes</Streamable>"
                       "<pValue>R" + n + "</pValue><Min>0</Min><Max>65535</Max></Integer><IntReg Name=\"R" + n +
                       "\"><Address>" + std::to_string(i * 8) + "</Address><Length>4</Length><AccessMode>RW</AccessMode>"
                       "<pPort>Device</pPort></IntReg>";
                break;
            case 1:
                xml += "<Float Name=\"F" + n + "\"><Value>1.5</Value><Min>0</Min><Max>100</Max><Unit>ms</Unit></Float>";
                break;
            case 2:
                xml += "<Enumeration Name=\"F" + n + "\"><EnumEntry Name=\"EnumEntry_F" + n + "_A\"><Value>0</Value>"
                       "</EnumEntry><EnumEntry Name=\"EnumEntry_F" + n + "_B\"><Value>1</Value></EnumEntry><Value>0</Value>"
                       "</Enumeration>";
                break;
            default:
                xml += "<IntSwissKnife Name=\"F" + n + "\"><pVariable Name=\"X\">F" + std::to_string(i - 3) +
                       "</pVariable><Formula>X * 2 + 1</Formula></IntSwissKnife>";
            }
        }
        // The port node is named Device so every IntReg's pPort resolves.
        xml += "<Port Name=\"Device\"/></RegisterDescription>";
        return xml;
    }

    void Bench()
    {
        using clock = std::chrono::steady_clock;
        const std::string xml = GeneratedDescription(1000);
        const int loads = 20;
        double best = 1e9;
        // The best of 20 loads is reported, which keeps one slow run from skewing the figure.
        for (int i = 0; i < loads; ++i)
        {
            const auto t0 = clock::now();
            NodeMap map;
            map.LoadXMLFromString(xml.c_str());
            best = std::min(best, std::chrono::duration<double, std::milli>(clock::now() - t0).count());
        }
        std::printf("load 1000 features (%zu bytes, best of %d): %.2f ms\n", xml.size(), loads, best);

        NodeMap map;
        map.LoadXMLFromString(xml.c_str());
        std::printf("nodes: %llu\n", static_cast<unsigned long long>(map.GetNumNodes()));
        IInteger *node = Get<IInteger>(map, "F0");
        node->SetValue(42);
        const int calls = 2000000;
        int64_t sum = 0;
        const auto t0 = clock::now();
        for (int i = 0; i < calls; ++i)
            sum += node->GetValue();
        const double ns = std::chrono::duration<double, std::nano>(clock::now() - t0).count() / calls;
        std::printf("IInteger::GetValue, cached register-backed node: %.1f ns per call (sum %lld)\n", ns,
                    static_cast<long long>(sum));
        // F3 is the knife over F0, so this measures a formula evaluation on top of the register
        // read.
        IInteger *local = Get<IInteger>(map, "F3");
        const auto t1 = clock::now();
        for (int i = 0; i < calls; ++i)
            sum += local->GetValue();
        std::printf("IInteger::GetValue, IntSwissKnife over it: %.1f ns per call\n",
                    std::chrono::duration<double, std::nano>(clock::now() - t1).count() / calls);
    }
} // namespace

int main(int argc, char **argv)
{
    // A fixture directory is required; usage errors exit with 2.
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s <fixture dir> [--bench]\n", argv[0]);
        return 2;
    }
    g_dir = argv[1];
    // --bench is only recognized as the second argument; it prints timings and returns 0 without
    // running any check.
    if (argc > 2 && std::strcmp(argv[2], "--bench") == 0)
    {
        Bench();
        return 0;
    }
    // Tests run in this order, and each builds its own maps and ports.
    const std::pair<const char *, void (*)()> tests[] = {
        {"load and types", TestLoadAndTypes},
        {"load errors", TestLoadErrors},
        {"zip and inject", TestZipAndInject},
        {"registers", TestRegisters},
        {"port errors", TestPortErrors},
        {"formulas", TestFormulas},
        {"ranges", TestRanges},
        {"selectors", TestSelectors},
        {"caching and callbacks", TestCachingAndCallbacks},
        {"threads", TestThreads},
        {"enumerations", TestEnumerations},
        {"typed enumeration", TestTypedEnumeration},
        {"feature bag", TestFeatureBag},
        {"pointers and helpers", TestPointersAndHelpers},
        {"emulator interface", TestEmulatorInterface},
    };
    for (auto &t : tests)
    {
        const int before = g_failures;
        // A std::exception escaping a test counts as one failure, and the remaining tests still
        // run.
        try
        {
            t.second();
        }
        catch (const std::exception &e)
        {
            ++g_failures;
            std::printf("FAIL %s: unexpected exception: %s\n", t.first, e.what());
        }
        // A test is reported ok only if the failure count did not grow while it ran.
        std::printf("%s %s\n", g_failures == before ? "ok  " : "FAIL", t.first);
    }
    std::printf("%d checks, %d failures\n", g_checks, g_failures);
    return g_failures ? 1 : 0;
}
