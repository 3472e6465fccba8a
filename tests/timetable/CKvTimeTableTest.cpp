// The time table control: manufacture over the twelve combinations of axis types and its
// refusals, the options as BOOLs, the point-size commands, groups by name, the texts it
// describes itself with, and its persistence map with round trips in every form.
#include "timetable/CKvTimeTable.h"

#include "host/persist/KvPersistUtf8.h"
#include "platform/typelib/OrrelLib.h"
#include "tests/framework/LiveControlTest.h"
#include "tests/host/pool/LoadedColumns.h"
#include "timetable/KvTimeWatch.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Six events of three people in two teams ("red team" and "blue team"), with a column of
// each type for either axis.
KvLoadedTable Events() {
    KvLoadedTable t;
    t.name = "Events";
    t.rows = 6;
    t.columns.push_back(dates("Day", {19000, 19001, 19003, 19004, 19006, 19007}));
    t.columns.push_back(integers("Hour", {8, 9, 11, 12, 14, 15}));
    t.columns.push_back(reals("When", {0.5, 1.5, 2.5, 3.5, 4.5, 5.5}));
    t.columns.push_back(texts("Who", {"ann", "bob", "cy", "ann", "bob", "cy"}));
    // The team names contain spaces, so visibility lists must quote them.
    t.columns.push_back(
        texts("Team", {"red team", "blue team", "red team", "red team", "blue team", "red team"}));
    t.columns.push_back(reals("Amount", {1, 2, 3, 4, 5, 6}));
    return t;
}

class TimeTableControlTest : public LiveControlTest<CKvTimeTable> {
protected:
    // Throws instead of returning null when the control's view is not a time-table model.
    KvTimeBase& groups() const {
        auto* made = dynamic_cast<KvTimeBase*>(control->View());
        if (made == nullptr) {
            throw std::logic_error("the control has no time-table view");
        }
        return *made;
    }

    // The table joins the fixture's pool, and each Data string below starts with its name, Events.
    KvTable* events = pool.Adopt(Events());
};

TEST(TimeTableBindings, EveryMemberOfIKvTimeTableIsBoundOnce) {
    const InterfaceDesc* table = OrrelDispatchInterface("IKvTimeTable");
    ASSERT_NE(table, nullptr);
    // An empty list from MissingBindings means each member of the interface has a binding; an
    // empty list from StrayBindings means no binding lacks a member.
    EXPECT_EQ(MissingBindings(*table, CKvTimeTable::TableBindings()), std::vector<std::string>());
    const InterfaceDesc* faces[] = {table};
    EXPECT_EQ(StrayBindings(faces, CKvTimeTable::TableBindings()), std::vector<std::string>());
}

template <class X, class Y>
bool Is(KvBaseView* view) {
    // X is the type of the first field named in Data and Y that of the second, as the cases below
    // pair them.
    return dynamic_cast<KvTimeWatch<X, Y>*>(view) != nullptr;
}

TEST_F(TimeTableControlTest, EveryCombinationOfAxisTypesMakesItsView) {
    struct Case {
        const char* data;
        bool (*is)(KvBaseView*);
    };
    // Three types for X times four for Y, with text allowed only on Y, give the twelve
    // combinations.
    const Case cases[] = {
        {"Events Hour Hour", Is<int, int>},          {"Events Hour When", Is<int, double>},
        {"Events Hour Who", Is<int, KvCharStar>},    {"Events Hour Day", Is<int, KvDate>},
        {"Events When Hour", Is<double, int>},       {"Events When When", Is<double, double>},
        {"Events When Who", Is<double, KvCharStar>}, {"Events When Day", Is<double, KvDate>},
        {"Events Day Hour", Is<KvDate, int>},        {"Events Day When", Is<KvDate, double>},
        {"Events Day Who", Is<KvDate, KvCharStar>},  {"Events Day Day", Is<KvDate, KvDate>},
    };
    for (const Case& c : cases) {
        // The ASSERT stops at the first refused binding, and lastDescription carries the control's
        // message.
        ASSERT_EQ(bind(c.data), S_OK) << c.data << ": " << lastDescription;
        EXPECT_TRUE(c.is(control->View())) << c.data;
    }
}

TEST_F(TimeTableControlTest, ARefusedBindingKeepsTheOneBefore) {
    ASSERT_EQ(bind("Events Day Who"), S_OK);
    struct Case {
        const char* data;
        const char* message;
    };
    const Case cases[] = {
        {"Events Who Day", "X must not be a string type"},
        {"Events Day", "A time table needs a table and two fields"},
        {"Events Day Nothing", "The fields must exist and belong to one table"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bind(c.data), E_INVALIDARG) << c.data;
        EXPECT_NE(lastDescription.find(c.message), std::string::npos) << lastDescription;
        // After each refusal, the Data text and the view's concrete type are still those of the
        // binding made at the start.
        EXPECT_EQ(getText("Data"), "Events Day Who");
        EXPECT_TRUE((Is<KvDate, KvCharStar>(control->View())));
    }
}

TEST_F(TimeTableControlTest, OnlyVariantTrueTurnsAnOptionOn) {
    ASSERT_EQ(bind("Events Day Who"), S_OK);
    struct Option {
        const char* name;
        HRESULT (CKvTimeTable::*put)(VARIANT_BOOL);
    };
    const Option options[] = {{"AsAngles", &CKvTimeTable::put_AsAngles},
                              {"FilledDurations", &CKvTimeTable::put_FilledDurations},
                              {"ShowUnselected", &CKvTimeTable::put_ShowUnselected}};
    struct Put {
        VARIANT_BOOL value;
        VARIANT_BOOL read;
    };
    // Each put other than VARIANT_TRUE follows a true one, so reading VARIANT_FALSE after 1 or 2
    // shows the option was turned off, not left as it was. Only VARIANT_TRUE, -1, turns an option
    // on.
    const Put puts[] = {{VARIANT_TRUE, VARIANT_TRUE}, {1, VARIANT_FALSE},
                        {VARIANT_TRUE, VARIANT_TRUE}, {2, VARIANT_FALSE},
                        {VARIANT_TRUE, VARIANT_TRUE}, {0, VARIANT_FALSE}};
    for (const Option& option : options) {
        for (const Put& p : puts) {
            // Calls the setter through its member pointer, then reads the property back by name.
            ASSERT_EQ(((*control).*option.put)(p.value), S_OK);
            EXPECT_EQ(get(option.name).boolVal, p.read) << option.name << " put " << p.value;
        }
    }
}

TEST_F(TimeTableControlTest, PointSizeCommandsScaleAndRestoreExactly) {
    ASSERT_EQ(bind("Events Day Who"), S_OK);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(call("PointsLarger", DISPATCH_METHOD), S_OK) << lastDescription;
    }
    // Three steps give 1.953125, which is 1.25 cubed, and one step back gives 1.5625, which is
    // 1.25 squared, so each step scales by 1.25 from 1. Powers of 1.25 are exact in binary, which
    // lets EXPECT_EQ compare them exactly.
    EXPECT_EQ(getNumber("PointsSize"), 1.953125);
    ASSERT_EQ(call("PointsSmaller", DISPATCH_METHOD), S_OK);
    EXPECT_EQ(getNumber("PointsSize"), 1.5625);
    ASSERT_EQ(call("PointsDefault", DISPATCH_METHOD), S_OK);
    EXPECT_EQ(getNumber("PointsSize"), 1.0);
}

TEST_F(TimeTableControlTest, GroupVisibilityHidesByNameAndIgnoresUnknownNames) {
    ASSERT_EQ(bind("Events Day Who"), S_OK);
    // Groups follow string order, so with Team as the group field, blue team is group 0 and red
    // team group 1.
    ASSERT_EQ(put("Group", CComVariant(CComBSTR::FromUtf8("Team"))), S_OK) << lastDescription;
    // The unknown name nobody is dropped, and only the known name is kept.
    ASSERT_EQ(put("GroupVisibility", CComVariant(CComBSTR::FromUtf8("\"red team\" nobody"))), S_OK);
    EXPECT_EQ(getText("GroupVisibility"), "\"red team\"");
    ASSERT_EQ(call("ShowGroup", DISPATCH_METHOD, {CComVariant(LONG{1})}), S_OK);
    EXPECT_EQ(getText("GroupVisibility"), "");
    ASSERT_EQ(call("HideGroup", DISPATCH_METHOD, {CComVariant(LONG{0})}), S_OK);
    EXPECT_EQ(getText("GroupVisibility"), "\"blue team\"");
    // Index 7 names no group, so the call still succeeds and nothing changes.
    EXPECT_EQ(call("HideGroup", DISPATCH_METHOD, {CComVariant(LONG{7})}), S_OK);
    EXPECT_EQ(getText("GroupVisibility"), "\"blue team\"");
}

TEST_F(TimeTableControlTest, HiddenGroupsWithSpacesComeBackFromEveryForm) {
    ASSERT_EQ(bind("Events Day Who"), S_OK);
    ASSERT_EQ(put("Group", CComVariant(CComBSTR::FromUtf8("Team"))), S_OK);
    ASSERT_EQ(put("Size", CComVariant(CComBSTR::FromUtf8("Amount"))), S_OK);
    // The names are put red first but read back in string order.
    ASSERT_EQ(put("GroupVisibility", CComVariant(CComBSTR::FromUtf8("\"red team\" \"blue team\""))),
              S_OK);
    ASSERT_EQ(put("PointsSize", CComVariant(2.5)), S_OK);
    // Each form saves the original and loads a fresh control from the same pool, then checks the
    // hidden groups, the group field and the point size.
    for (Form form : kForms) {
        SCOPED_TRACE(nameOf(form));
        MadeControl<CKvTimeTable> loaded = makeControl<CKvTimeTable>(pool);
        ASSERT_EQ(transfer(*control, *loaded.control, form), S_OK) << ErrorDescription();
        CComBSTR hidden;
        ASSERT_EQ(loaded.control->get_GroupVisibility(&hidden), S_OK);
        EXPECT_EQ(hidden.ToUtf8(), "\"blue team\" \"red team\"");
        CComBSTR group;
        loaded.control->get_Group(&group);
        EXPECT_EQ(group.ToUtf8(), "Team");
        double size = 0;
        loaded.control->get_PointsSize(&size);
        EXPECT_EQ(size, 2.5);
    }
}

// A container loads a control before it activates it: the hidden groups survive the view
// its window makes anew, and those named before any view existed wait for one.
TEST_F(TimeTableControlTest, GroupsHiddenBeforeTheControlsWindowExistsStayHidden) {
    CComObject<CKvTimeTable>* object = nullptr;
    ASSERT_EQ(CComObject<CKvTimeTable>::CreateInstance(&object), S_OK);
    CComPtr<CKvTimeTable> windowless = object;
    windowless->SetDataPool(pool);
    // With no data or view yet, the name is held as given and read back verbatim, even though no
    // group carries it.
    ASSERT_EQ(windowless->put_GroupVisibility(CComBSTR::FromUtf8("nobody")), S_OK);
    CComBSTR waiting;
    ASSERT_EQ(windowless->get_GroupVisibility(&waiting), S_OK);
    EXPECT_EQ(waiting.ToUtf8(), "nobody");
    ASSERT_EQ(windowless->PutPropData(CComBSTR::FromUtf8("Events Day Who")), S_OK);
    ASSERT_EQ(windowless->put_Group(CComBSTR::FromUtf8("Team")), S_OK);
    // The later list replaces the waiting one and still waits, since no view exists until the
    // window is created.
    ASSERT_EQ(windowless->put_GroupVisibility(CComBSTR::FromUtf8("\"blue team\"")), S_OK);
    KvControlWindow late(*windowless);
    // Creating the window makes the view, and the hidden group must carry over into it.
    ASSERT_NE(late.Create(nullptr, RECT{0, 0, 300, 200}), nullptr);
    ASSERT_NE(windowless->View(), nullptr);
    CComBSTR hidden;
    ASSERT_EQ(windowless->get_GroupVisibility(&hidden), S_OK);
    EXPECT_EQ(hidden.ToUtf8(), "\"blue team\"");
    // The window is destroyed while windowless still holds the control.
    late.Destroy();
}

TEST_F(TimeTableControlTest, ThePropertyMapSavesItsTwentyOneEntriesInOrder) {
    ASSERT_EQ(bind("Events Day Who"), S_OK);
    CComPtr<IPropertyBag> bag;
    KvPropertyBag::Create(&bag);
    ASSERT_EQ(face<IPersistPropertyBag>(*control, IID_IPersistPropertyBag)->Save(bag, TRUE, TRUE),
              S_OK);
    std::vector<std::string> names;
    for (const auto& line : KvPropertyBag::FromInterface(bag)->Lines()) {
        names.push_back(KvPersistUtf8::Encode(line.property.name));
    }
    const std::vector<std::string> map = {"_cx",
                                          "_cy",
                                          "Files",
                                          "Data",
                                          "AsAngles",
                                          "FilledDurations",
                                          "ShowUnselected",
                                          "Duration",
                                          "GlyphAngle",
                                          "Group",
                                          "Size",
                                          "PointsSize",
                                          "GroupVisibility",
                                          "ColorBy",
                                          "ColorScale",
                                          "ZoomScale",
                                          "PanX",
                                          "PanY",
                                          "ContinuousIndicate",
                                          "BrowserComponent",
                                          "BrowserScript"};
    // Extra entries after the twenty-one are allowed, but the first twenty-one must match in
    // order; the ASSERT keeps begin() + 21 inside names.
    ASSERT_GE(names.size(), map.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 21), map);
}

TEST_F(TimeTableControlTest, DescribesItsAxesAndColours) {
    ASSERT_EQ(bind("Events Day Who"), S_OK);
    std::string title;
    std::string usage;
    control->DescribeView(title, usage);
    // The title names table and fields as Table.Field, with X first.
    EXPECT_EQ(title, "Time Table: Events.Day vs Events.Who");
    EXPECT_EQ(usage, "A Time Table showing events in table \"Events\" in \"Day\" over \"Who\":\n"
                     "X axis is:\tValue in \"Day\"\nY axis is:\tvalue in \"Who\"\n"
                     "Colored by:\t\tNone\n");
}

} // namespace
