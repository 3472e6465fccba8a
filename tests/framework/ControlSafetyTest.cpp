// Object safety and what it guards: files and help files only inside the data folder,
// no components made for untrusted callers, pictures saved only inside the data folder,
// and passwords of connection settings kept by the host instead of the control.
#include "host/control/KvDataFolder.h"
#include "host/control/KvPictureObject.h"
#include "host/control/KvSecretStore.h"
#include "host/persist/KvPersistWalk.h"
#include "host/persist/KvPropertyBag.h"
#include "host/pool/KvTable.h"
#include "tests/framework/ControlFixture.h"

#include <fstream>

namespace {

// Sets a data folder under scratch holding sales.csv and sub/stock.csv. outside.csv sits one level
// up, so a name can point just out of the folder.
class SafetyTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        data = scratch / "data";
        std::filesystem::create_directories(data);
        // The folder and the browser factory are process-wide settings, so TearDown resets both
        // before later tests run.
        KvDataFolder::Set(data.string());
        writeFile("data/sales.csv", "region,amount\nnorth,10\nsouth,20\n");
        writeFile("data/sub/stock.csv", "item,count\nbolt,5\n");
        writeFile("outside.csv", "secret,value\na,1\n");
    }
    void TearDown() override {
        KvDataFolder::Set({});
        CKvBaseCOM::SetBrowserFactory({});
        ControlTest::TearDown();
    }
    // Turns on the untrusted-caller option through IDispatch. As the next test shows, that one
    // setting governs every interface of the control.
    void untrusted() {
        CComPtr<IObjectSafety> safety;
        ASSERT_EQ(control->QueryInterface(IID_IObjectSafety, reinterpret_cast<void**>(&safety)),
                  S_OK);
        ASSERT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch,
                                                    INTERFACESAFE_FOR_UNTRUSTED_CALLER,
                                                    INTERFACESAFE_FOR_UNTRUSTED_CALLER),
                  S_OK);
    }

    std::filesystem::path data;
};

TEST_F(ControlTest, ObjectSafetyAnswersForTheWholeControl) {
    IObjectSafety& safety = *control.p;
    // Both start at 9 so the test sees each out parameter overwritten. An unknown interface zeroes
    // both and returns E_NOINTERFACE.
    DWORD supported = 9, enabled = 9;
    EXPECT_EQ(safety.GetInterfaceSafetyOptions(IID_IKvView4, nullptr, &enabled), E_POINTER);
    EXPECT_EQ(safety.GetInterfaceSafetyOptions(IID_IKvView4, &supported, nullptr), E_POINTER);
    EXPECT_EQ(safety.GetInterfaceSafetyOptions(IID_IKvView4, &supported, &enabled), S_OK);
    // The untrusted-caller bit is the only option supported, and it starts off.
    EXPECT_EQ(supported, INTERFACESAFE_FOR_UNTRUSTED_CALLER);
    EXPECT_EQ(enabled, 0u);
    EXPECT_EQ(safety.GetInterfaceSafetyOptions(IID_IKvTessera, &supported, &enabled),
              E_NOINTERFACE);
    EXPECT_EQ(supported, 0u);
    EXPECT_EQ(enabled, 0u);

    EXPECT_EQ(safety.SetInterfaceSafetyOptions(IID_IKvTessera, 1, 1), E_NOINTERFACE);
    // Asking for the untrusted-data option, which is not supported, fails with E_FAIL and leaves
    // the caller trusted.
    EXPECT_EQ(safety.SetInterfaceSafetyOptions(IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_DATA,
                                               INTERFACESAFE_FOR_UNTRUSTED_DATA),
              E_FAIL);
    EXPECT_FALSE(control->UntrustedCaller());
    // Mask 1 with value 1 sets INTERFACESAFE_FOR_UNTRUSTED_CALLER. The later mask 1 with value 0
    // clears it again.
    EXPECT_EQ(safety.SetInterfaceSafetyOptions(IID_IKvView, 1, 1), S_OK);
    EXPECT_TRUE(control->UntrustedCaller());
    // One option word for all the control's interfaces.
    EXPECT_EQ(safety.GetInterfaceSafetyOptions(IID_IConnectionPointContainer, &supported, &enabled),
              S_OK);
    EXPECT_EQ(enabled, 1u);
    EXPECT_EQ(safety.SetInterfaceSafetyOptions(IID_IKvView, 1, 0), S_OK);
    EXPECT_FALSE(control->UntrustedCaller());
}

TEST_F(SafetyTest, FilesLoadThroughThePoolAndListWhatWasLoaded) {
    const std::string sales = (data / "sales.csv").string();
    // A trusted caller may give an absolute path.
    EXPECT_EQ(put("Files", CComVariant(CComBSTR::FromUtf8(sales))), S_OK);
    ASSERT_NE(pool.FindTable("sales"), nullptr);
    // The file has two rows under its header line of field names.
    EXPECT_EQ(pool.FindTable("sales")->Length(), 2);
    EXPECT_EQ(getText("Files"), sales);

    EXPECT_NE(put("Files", CComVariant(u"/no/such/file.csv")), S_OK);
    EXPECT_EQ(getText("Files"), sales) << "a failed load keeps what was loaded";
}

TEST_F(SafetyTest, AnUntrustedCallerLoadsOnlyFromInsideTheDataFolder) {
    untrusted();
    // One file link and one folder link inside data lead out to scratch. Their names sit under
    // data, yet both count as outside.
    std::filesystem::create_symlink(scratch / "outside.csv", data / "link.csv");
    std::filesystem::create_directory_symlink(scratch, data / "up");
    const std::string absolute = (data / "sales.csv").string();
    // Each is refused with "refused" in the description: an absolute name (even one inside the
    // folder), two names that climb out with "..", and the two links.
    for (const std::string& refused :
         {absolute, std::string("../outside.csv"), std::string("sub/../../outside.csv"),
          std::string("link.csv"), std::string("up/outside.csv")}) {
        EXPECT_EQ(put("Files", CComVariant(CComBSTR::FromUtf8(refused))), E_FAIL) << refused;
        EXPECT_NE(lastDescription.find("refused"), std::string::npos) << lastDescription;
    }
    EXPECT_EQ(pool.FindTable("outside"), nullptr);
    EXPECT_EQ(pool.FindTable("link"), nullptr);

    // A list with one refused name loads none of it.
    EXPECT_EQ(put("Files", CComVariant(u"sales.csv ../outside.csv")), E_FAIL);
    // Every name is checked before any loads, so sales.csv stays out of the pool too.
    EXPECT_EQ(pool.FindTable("sales"), nullptr);

    EXPECT_EQ(put("Files", CComVariant(u"sales.csv sub/stock.csv")), S_OK);
    EXPECT_NE(pool.FindTable("sales"), nullptr);
    EXPECT_NE(pool.FindTable("stock"), nullptr);
    // The list keeps the names as given, relative, not the paths they resolve to.
    EXPECT_EQ(getText("Files"), "sales.csv sub/stock.csv");
}

TEST_F(SafetyTest, WithoutADataFolderAnUntrustedCallerGetsNoFiles) {
    KvDataFolder::Set({});
    untrusted();
    // Without a folder, an untrusted caller can resolve no name at all, help files included.
    EXPECT_EQ(put("Files", CComVariant(u"sales.csv")), E_FAIL);
    EXPECT_NE(lastDescription.find("no data folder"), std::string::npos) << lastDescription;
    EXPECT_EQ(put("HelpFileName", CComVariant(u"help.chm")), E_FAIL);
}

TEST_F(SafetyTest, TheHelpFileStaysInsideTheDataFolderForAnUntrustedCaller) {
    // While the caller is trusted, an absolute help path outside the folder is accepted.
    EXPECT_EQ(put("HelpFileName", CComVariant(u"/usr/share/help.chm")), S_OK);
    untrusted();
    EXPECT_EQ(put("HelpFileName", CComVariant(u"/etc/passwd")), E_FAIL);
    EXPECT_EQ(put("HelpFileName", CComVariant(u"../help.chm")), E_FAIL);
    std::ofstream(scratch / "help.chm") << "help";
    std::filesystem::create_symlink(scratch / "help.chm", data / "help-link.chm");
    std::filesystem::create_directory_symlink(scratch, data / "manuals");
    EXPECT_EQ(put("HelpFileName", CComVariant(u"help-link.chm")), E_FAIL) << "a link leading out";
    EXPECT_EQ(put("HelpFileName", CComVariant(u"manuals/help.chm")), E_FAIL)
        << "a folder link leading out";
    // Each refused put left the earlier value in place.
    EXPECT_EQ(getText("HelpFileName"), "/usr/share/help.chm");
    // Accepted though no such file exists: a name inside the folder resolves whether or not the
    // file is there yet.
    EXPECT_EQ(put("HelpFileName", CComVariant(u"docs/help.chm")), S_OK);
    EXPECT_EQ(getText("HelpFileName"), "docs/help.chm");
}

TEST_F(SafetyTest, TheDataBrowserComponentIsMadeOnlyForATrustedCaller) {
    std::vector<std::string> made;
    // The factory records each ProgID it is asked for. It answers with the control's own dispatch,
    // adding a reference for the out parameter it fills.
    CKvBaseCOM::SetBrowserFactory([&](const std::string& progId, IUnknown** out) {
        made.push_back(progId);
        *out = control->ControlDispatch();
        (*out)->AddRef();
        return S_OK;
    });
    EXPECT_EQ(put("BrowserComponent", CComVariant(u"Acme.Browser")), S_OK);
    EXPECT_EQ(made, std::vector<std::string>{"Acme.Browser"});
    EXPECT_NE(control->BrowserObject(), nullptr);

    untrusted();
    // For an untrusted caller the put still succeeds and keeps the name, but the factory is not
    // called and the earlier object is dropped.
    EXPECT_EQ(put("BrowserComponent", CComVariant(u"Evil.Browser")), S_OK);
    EXPECT_EQ(made.size(), 1u) << "nothing is made for an untrusted caller";
    EXPECT_EQ(control->BrowserObject(), nullptr);
    EXPECT_EQ(getText("BrowserComponent"), "Evil.Browser");
}

TEST_F(SafetyTest, PasswordsOfConnectionSpecsStayWithTheHost) {
    // Both the PWD value and the braced Password value, whose braces let it hold a semicolon, move
    // to the host's store. The kept text carries a reference after "secret:" instead, and Reveal
    // gives back the original.
    EXPECT_EQ(put("BrowserScript",
                  CComVariant(u"DSN=sales;UID=ann;PWD=hunter2;Password={a;b};Mode=read")),
              S_OK);
    const std::string kept = getText("BrowserScript");
    EXPECT_EQ(kept.find("hunter2"), std::string::npos) << kept;
    EXPECT_EQ(kept.find("a;b"), std::string::npos) << kept;
    EXPECT_EQ(kept.rfind("DSN=sales;UID=ann;PWD=secret:", 0), 0u) << kept;
    EXPECT_NE(kept.find(";Mode=read"), std::string::npos) << kept;
    EXPECT_EQ(KvSecretStore::Reveal(kept),
              "DSN=sales;UID=ann;PWD=hunter2;Password={a;b};Mode=read");

    // A settings that already holds references (a reloaded control) keeps them as they are.
    EXPECT_EQ(put("BrowserScript", CComVariant(CComBSTR::FromUtf8(kept))), S_OK);
    EXPECT_EQ(getText("BrowserScript"), kept);

    EXPECT_THROW(KvSecretStore::Reveal("PWD=secret:00000000000000000000000000000000"), KvError);
}

TEST_F(SafetyTest, APictureIsSavedAsPngAndOnlyInsideTheDataFolderForAnUntrustedCaller) {
    // Binds Cars with its three fields so the picture has content to save.
    ASSERT_EQ(bind("Cars Weight Cylinders"), S_OK);
    CComPtr<IDispatch> picture;
    ASSERT_EQ(control->get_Picture(&picture), S_OK);
    CComPtr<IKvPictureDisp> image;
    ASSERT_EQ(picture->QueryInterface(IID_IKvPictureDisp, reinterpret_cast<void**>(&image)), S_OK);
    const std::string path = (scratch / "view.png").string();
    CComBSTR target = CComBSTR::FromUtf8(path);
    EXPECT_EQ(image->SaveAsPng(target), S_OK);
    std::ifstream png(path, std::ios::binary);
    char signature[8] = {};
    png.read(signature, 8);
    // Bytes 1 to 3 of a PNG file's signature spell "PNG".
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");

    untrusted();
    CComPtr<IDispatch> guarded;
    ASSERT_EQ(control->get_Picture(&guarded), S_OK);
    CComPtr<IKvPictureDisp> guardedImage;
    guarded->QueryInterface(IID_IKvPictureDisp, reinterpret_cast<void**>(&guardedImage));
    // The same absolute path is refused once the caller is untrusted, while a bare name is placed
    // inside the data folder.
    EXPECT_EQ(guardedImage->SaveAsPng(target), E_FAIL);
    CComBSTR inside = CComBSTR::FromUtf8("view.png");
    EXPECT_EQ(guardedImage->SaveAsPng(inside), S_OK);
    EXPECT_TRUE(std::filesystem::exists(data / "view.png"));
}

// A link planted in the data folder where the picture's temporary file once went leads out of
// the folder: the picture lands under its own name and nothing is written through the link.
TEST_F(SafetyTest, APictureSavedForAnUntrustedCallerIsNotWrittenThroughAPlantedLink) {
    ASSERT_EQ(bind("Cars Weight Cylinders"), S_OK);
    writeFile("target.txt", "outside the data folder");
    std::filesystem::create_symlink(scratch / "target.txt", data / "shot.png.part");
    untrusted();
    CComPtr<IDispatch> picture;
    ASSERT_EQ(control->get_Picture(&picture), S_OK);
    CComPtr<IKvPictureDisp> image;
    ASSERT_EQ(picture->QueryInterface(IID_IKvPictureDisp, reinterpret_cast<void**>(&image)), S_OK);
    EXPECT_EQ(image->SaveAsPng(CComBSTR(u"shot.png")), S_OK);
    std::ifstream target(scratch / "target.txt");
    std::string kept;
    std::getline(target, kept);
    EXPECT_EQ(kept, "outside the data folder");
    EXPECT_TRUE(std::filesystem::is_symlink(data / "shot.png.part"));
    // More than 8 bytes, so more than a signature landed under the picture's own name.
    EXPECT_GT(std::filesystem::file_size(data / "shot.png"), 8u);
}

// The part before the NUL names a file that is there, and the whole name passes a check of its
// extension; every member that takes a file name refuses it before anything is read, written
// or listed, for a trusted caller and an untrusted one, and so does a restored Files.
TEST_F(SafetyTest, ANameWithANulIsRefusedByEveryMemberBeforeAnythingIsOpened) {
    ASSERT_EQ(bind("Cars Weight Cylinders"), S_OK);
    writeFile("shot", "kept");
    writeFile("data/view", "kept");
    // Each name holds a NUL before an allowed extension, so a check of the name's end alone would
    // pass it.
    const std::string nul(1, '\0');
    struct Case {
        bool untrusted;
        std::string data;
        std::string picture;
        const char* table;
    };
    // The trusted case comes first, since untrusted() is not undone inside the loop. It names
    // outside.csv by absolute path; the untrusted case names sales.csv inside the folder.
    const Case cases[] = {
        {false, (scratch / "outside.csv").string() + nul + ".csv",
         (scratch / "shot").string() + nul + ".png", "outside"},
        {true, "sales.csv" + nul + ".csv", "view" + nul + ".png", "sales"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.untrusted ? "untrusted" : "trusted");
        if (c.untrusted) {
            untrusted();
        }
        EXPECT_EQ(put("Files", CComVariant(CComBSTR::FromUtf8(c.data))), E_FAIL);
        EXPECT_NE(lastDescription.find("holds a NUL character"), std::string::npos)
            << lastDescription;
        EXPECT_EQ(pool.FindTable(c.table), nullptr);
        // The failed put lists nothing, not even the part before the NUL.
        EXPECT_EQ(getText("Files"), "");
        EXPECT_EQ(put("HelpFileName", CComVariant(CComBSTR::FromUtf8(c.data))), E_FAIL);
        EXPECT_EQ(getText("HelpFileName"), "");

        CComPtr<IDispatch> picture;
        ASSERT_EQ(control->get_Picture(&picture), S_OK);
        CComPtr<IKvPictureDisp> image;
        ASSERT_EQ(picture->QueryInterface(IID_IKvPictureDisp, reinterpret_cast<void**>(&image)),
                  S_OK);
        EXPECT_EQ(image->SaveAsPng(CComBSTR::FromUtf8(c.picture)), E_FAIL);

        CComPtr<IPropertyBag> bag;
        ASSERT_EQ(KvPropertyBag::FromText("Orrel property bag 1\nFiles = \"" +
                                              c.data.substr(0, c.data.find('\0')) +
                                              "\\u0000.csv\"\n",
                                          &bag),
                  S_OK);
        EXPECT_EQ(KvIPersistPropertyBag_Load(CTestControl::GetPropertyMap(), control.p,
                                             control->GetUnknown(), bag, nullptr),
                  E_FAIL);
        EXPECT_EQ(pool.FindTable(c.table), nullptr) << "a restored Files";
    }
    // The real files named by the parts before the NUL still hold their first contents.
    for (const char* kept : {"shot", "data/view"}) {
        std::ifstream file(scratch / kept);
        std::string text;
        std::getline(file, text);
        EXPECT_EQ(text, "kept") << kept;
    }
    // No picture was written under the name before the NUL.
    EXPECT_FALSE(std::filesystem::exists(data / "view.png"));
}

// A hard link in the data folder shares the file of a name outside it, and a link to nothing
// names whatever may be made at its target later: neither is read as a data or help file.
// A picture saved over a hard-linked name replaces that name and leaves the other file alone.
TEST_F(SafetyTest, HardLinksAndLinksToNothingAreNotReadFromTheDataFolder) {
    ASSERT_EQ(bind("Cars Weight Cylinders"), S_OK);
    // The hard link makes outside.csv and data/linked.csv one file with two names. The file link
    // and the folder link in data point at names that do not exist.
    std::filesystem::create_hard_link(scratch / "outside.csv", data / "linked.csv");
    std::filesystem::create_symlink(scratch / "nowhere.chm", data / "help.chm");
    std::filesystem::create_directory_symlink(scratch / "gone", data / "gone");
    untrusted();
    struct Case {
        const char* member;
        const char* name;
        const char* says;
    };
    const Case cases[] = {
        {"Files", "linked.csv", "has 2 names (hard links)"},
        {"HelpFileName", "linked.csv", "has 2 names (hard links)"},
        {"HelpFileName", "help.chm", "symbolic link to nothing"},
        {"HelpFileName", "gone/help.chm", "symbolic link to nothing"},
        {"Files", "gone/new.csv", "symbolic link to nothing"},
    };
    // Each put is refused with its reason, and the member then lists nothing.
    for (const Case& c : cases) {
        EXPECT_EQ(put(c.member, CComVariant(CComBSTR::FromUtf8(c.name))), E_FAIL)
            << c.member << " " << c.name;
        EXPECT_NE(lastDescription.find(c.says), std::string::npos) << lastDescription;
        EXPECT_EQ(getText(c.member), "") << c.member;
    }
    EXPECT_EQ(pool.FindTable("linked"), nullptr);
    // A plain file with a single name inside the folder is accepted as a help file.
    EXPECT_EQ(put("HelpFileName", CComVariant(u"sales.csv")), S_OK) << "one name, inside";

    CComPtr<IDispatch> picture;
    ASSERT_EQ(control->get_Picture(&picture), S_OK);
    CComPtr<IKvPictureDisp> image;
    ASSERT_EQ(picture->QueryInterface(IID_IKvPictureDisp, reinterpret_cast<void**>(&image)), S_OK);
    // Saving over linked.csv replaces that name with a new file instead of writing into the shared
    // one. outside.csv therefore keeps its header and has a single name again.
    EXPECT_EQ(image->SaveAsPng(CComBSTR(u"linked.csv")), S_OK);
    std::ifstream outside(scratch / "outside.csv");
    std::string header;
    std::getline(outside, header);
    EXPECT_EQ(header, "secret,value");
    EXPECT_EQ(std::filesystem::hard_link_count(scratch / "outside.csv"), 1u);
}

TEST(KvDataFolder, ResolvesOnlyNamesInsideTheFolder) {
    const auto root = std::filesystem::temp_directory_path() / "orrel-data-folder-test";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "data");
    KvDataFolder::Set((root / "data").string());
    // A name need not exist to resolve. The result joins the folder's canonical path with the name
    // as given.
    EXPECT_EQ(KvDataFolder::Resolve("new/file.csv"),
              (std::filesystem::canonical(root / "data") / "new/file.csv").string());
    // Refused: "./../x" climbs out of the folder.
    EXPECT_THROW(KvDataFolder::Resolve("./../x"), KvError);
    EXPECT_THROW(KvDataFolder::Resolve("."), KvError) << "the folder itself is no file";
    KvDataFolder::Set({});
    std::filesystem::remove_all(root);
}

} // namespace
