// View parameters and data slots: what controls and property pages set by name.
#include "containers/KvSetIterator.h"
#include "host/base/KvTextSource.h"
#include "host/pool/CKvDataPoolClient.h"
#include "host/pool/KvSession.h"
#include "host/pool/KvTransaction.h"
#include "host/view/KvDataSlots.h"

#include <cfloat>
#include <climits>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Fills `rows` values of the given type: reals i * 1.5, integers i, and days i. Any other type
// becomes text, one letter per row with a terminating NUL and an offset to its start. For 3 rows
// that is "a\0b\0c\0" with offsets 0, 2 and 4.
KvLoadedColumn column(std::string name, KvDatatype type, int rows) {
    KvLoadedColumn c;
    c.name = std::move(name);
    c.type = type;
    for (int i = 0; i < rows; ++i) {
        switch (type) {
        case KvDatatypeReal:
            c.reals.push_back(i * 1.5);
            break;
        case KvDatatypeInteger:
            c.integers.push_back(i);
            break;
        case KvDatatypeDate:
            c.days.push_back(i);
            break;
        default:
            c.textOffsets.push_back(static_cast<std::int64_t>(c.text.size()));
            c.text += std::string(1, static_cast<char>('a' + i)) + '\0';
        }
    }
    return c;
}

// Three rows with a real "size", a string "kind" and an integer "count". The slot tests depend on
// those types.
KvLoadedTable table(std::string name) {
    KvLoadedTable t;
    t.name = std::move(name);
    t.rows = 3;
    t.columns.push_back(column("size", KvDatatypeReal, 3));
    t.columns.push_back(column("kind", KvDatatypeString, 3));
    t.columns.push_back(column("count", KvDatatypeInteger, 3));
    return t;
}

// A view with one parameter of each kind and two slots, as the views declare them.
class TestView : public KvDataSlots {
public:
    // The size slot accepts real fields and the style slot accepts integer or string fields. The
    // last argument of each DefineSlot is what SlotArg returns.
    explicit TestView(KvTable* t) : table(t) {
        AddSource(t);
        DeclareParameters();
        DefineSlot("GlyphSizeField", "size of glyphs", t, KvDatatypeReal, 5);
        DefineSlot("GlyphStyleField", "style of glyphs", t, KvDatatypeInteger | KvDatatypeString,
                   3);
    }

    // Parameters are numbered in the order they are defined here, 0 to 4, and the tests read them
    // by those indices. The last number on the toggle and on the choice and its options are text
    // ids that Label and OptionLabel look up in the installed text source.
    void DefineParameters() override {
        DefineParameter(
            KvViewParam::ToggleParam("Show Unselected", "showun", 0x38000, showUnselected, 5154));
        DefineParameter(
            KvViewParam::ChoiceParam("Trend", "method to use", 0x30004, trend,
                                     {{"None", 5057}, {"Linear", 5058}, {"Local", 5059}}, 5056));
        DefineParameter(
            KvViewParam::IntParam("XJitters", "jitters", 0x28000, jitters, INT_MIN, INT_MAX));
        DefineParameter(
            KvViewParam::DoubleParam("PointSize", "scale", 0x28000, pointSize, -DBL_MAX, DBL_MAX));
        DefineParameter(KvViewParam::IntListParam("Order", "custom order", 0, order));
    }

    // Records every name in the reported set, so the tests can check which parameters were said to
    // change.
    void ParamsChanged(KvSet<const char*>& names, int) override {
        KvSetIterator<const char*> it(names);
        while (it.Next()) {
            changed.push_back(it.Key());
        }
    }
    // When refuseNext is set, the next AcceptSlot throws once and clears it. BindSlot then fails
    // and keeps the old binding.
    void AcceptSlot(int slot) override {
        if (refuseNext) {
            refuseNext = false;
            throw KvError("?refused", "SLot");
        }
        accepted.push_back(slot);
    }
    void SlotChanged(int slot) override { slotChanges.push_back(slot); }

    KvTable* table;
    int showUnselected = 1;
    int trend = 0;
    int jitters = 0;
    double pointSize = 1.0;
    std::vector<int> order;
    std::vector<std::string> changed;
    std::vector<int> accepted;
    std::vector<int> slotChanges;
    bool refuseNext = false;
};

class ViewParameters : public testing::Test {
protected:
    // The history is cleared on both sides, so each test's Undo and Redo see only its own
    // transactions.
    void SetUp() override { KvSession::Default()->ClearHistory(); }
    void TearDown() override { KvSession::Default()->ClearHistory(); }

    CKvDataPoolClient pool;
    KvTable* cars = pool.Adopt(table("cars"));
    KvTable* other = pool.Adopt(table("other"));
    TestView view{cars};
};

TEST_F(ViewParameters, AreDeclaredInOrderWithTheirAttributes) {
    ASSERT_EQ(view.ParameterCount(), 5);
    EXPECT_EQ(view.Parameter(0).Name(), "Show Unselected");
    EXPECT_EQ(view.Parameter(1).Flags(), 0x30004);
    EXPECT_EQ(view.Parameter(1).Description(), "method to use");
    EXPECT_EQ(view.Parameter(1).Options().size(), 3u);
    EXPECT_EQ(view.Parameter(4).GetKind(), KvViewParam::Kind::IntList);
    EXPECT_EQ(view.Parameter(2).Minimum(), INT_MIN);
}

// Knows only text id 5154. Any other id returns false, so the label falls back to the parameter
// name.
bool labels(int id, std::string& out) {
    if (id == 5154) {
        out = "Show unselected cases";
        return true;
    }
    return false;
}

TEST_F(ViewParameters, LabelsComeFromTheResourceLibraryElseTheName) {
    EXPECT_EQ(view.Parameter(0).Label(), "Show Unselected");
    EXPECT_EQ(view.Parameter(1).OptionLabel(2), "Local");
    KvTextSource::Install(labels);
    EXPECT_EQ(view.Parameter(0).Label(), "Show unselected cases");
    // Trend's id 5056 is not known to the text source, so its label is still its name. The source
    // is removed afterwards so later tests see the default labels again.
    EXPECT_EQ(view.Parameter(1).Label(), "Trend");
    KvTextSource::Install(nullptr);
}

TEST_F(ViewParameters, SetByNameReachesTheMemberAndReportsTheChange) {
    view.SetParameter("Trend", 2);
    view.SetParameter("PointSize", "2.5");
    // A toggle stores any nonzero value as 1. The member already holds 1, so no change is reported
    // for it.
    view.SetParameter("Show Unselected", 7);
    // The list parameter is parsed from space-separated integers.
    view.SetParameter("Order", KvVal("2 0 1"));
    EXPECT_EQ(view.trend, 2);
    EXPECT_EQ(view.pointSize, 2.5);
    EXPECT_EQ(view.showUnselected, 1) << "a toggle keeps 0 or 1";
    EXPECT_EQ(view.order, (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(view.changed, (std::vector<std::string>{"Trend", "PointSize", "Order"}))
        << "setting the value a parameter already has reports nothing";
    EXPECT_EQ(view.GetParameter("Trend"), KvVal(2));
}

TEST_F(ViewParameters, RefusedValuesAndUnknownNamesChangeNothing) {
    struct Case {
        const char* name;
        KvVal value;
    };
    // Each value is refused: choices out of range or given as the text "linear", a fraction for
    // the int parameter, unparsable text, and an unknown name. Every member keeps its value and no
    // change is reported.
    for (const Case& c :
         {Case{"Trend", 3}, Case{"Trend", -1}, Case{"Trend", "linear"}, Case{"XJitters", 1.5},
          Case{"PointSize", "big"}, Case{"Order", "1 x"}, Case{"NoSuch", 1}}) {
        EXPECT_THROW(view.SetParameter(c.name, c.value), KvError) << c.name;
    }
    EXPECT_EQ(view.trend, 0);
    EXPECT_EQ(view.jitters, 0);
    EXPECT_EQ(view.pointSize, 1.0);
    EXPECT_TRUE(view.order.empty());
    EXPECT_TRUE(view.changed.empty());
}

TEST_F(ViewParameters, ChangesInANamedTransactionCanBeUndone) {
    {
        // Both changes fall in one named transaction, so a single Undo reverts both and a single
        // Redo reapplies both.
        KvTransaction t("Trend");
        view.SetParameter("Trend", 1);
        view.SetParameter("PointSize", 3.0);
    }
    KvSession::Default()->Undo();
    EXPECT_EQ(view.trend, 0);
    EXPECT_EQ(view.pointSize, 1.0);
    KvSession::Default()->Redo();
    EXPECT_EQ(view.trend, 1);
    EXPECT_EQ(view.pointSize, 3.0);
}

TEST_F(ViewParameters, UndoAfterTheViewIsGoneDoesNothing) {
    auto shortLived = std::make_unique<TestView>(cars);
    {
        KvTransaction t("Trend");
        shortLived->SetParameter("Trend", 1);
    }
    // The view is destroyed before Undo, and the test expects Undo to still report true.
    shortLived.reset();
    EXPECT_TRUE(KvSession::Default()->Undo());
}

TEST_F(ViewParameters, SlotsTakeFieldsOfTheirTableAndTypes) {
    EXPECT_EQ(view.SlotCount(), 2);
    EXPECT_STREQ(view.SlotName(1), "GlyphStyleField");
    EXPECT_EQ(view.SlotArg(0), 5);
    // Binding by field name calls AcceptSlot and then SlotChanged for each slot, in order. An
    // empty field name unbinds the slot, and its field becomes null.
    view.BindSlot("GlyphSizeField", "size");
    view.BindSlot("GlyphStyleField", "kind");
    EXPECT_EQ(view.SlotField(0), cars->FindField("size"));
    EXPECT_EQ(view.accepted, (std::vector<int>{0, 1}));
    EXPECT_EQ(view.slotChanges, (std::vector<int>{0, 1}));
    view.BindSlot("GlyphSizeField", "");
    EXPECT_EQ(view.SlotField(0), nullptr);
}

TEST_F(ViewParameters, ARefusedFieldLeavesTheOldBinding) {
    // Every refusal below throws and keeps the "count" binding: a field from another table, a real
    // field, an unknown field, an unknown slot, and the view's own refusal. slotChanges holds only
    // the first successful bind.
    view.BindSlot("GlyphStyleField", "count");
    KvVariable* bound = view.SlotField(1);
    EXPECT_THROW(view.BindSlot(1, other->FindField("kind")), KvError) << "another table";
    EXPECT_THROW(view.BindSlot("GlyphStyleField", "size"), KvError) << "a real field";
    EXPECT_THROW(view.BindSlot("GlyphStyleField", "nosuch"), KvError);
    EXPECT_THROW(view.BindSlot("NoSlot", "size"), KvError);
    view.refuseNext = true;
    EXPECT_THROW(view.BindSlot("GlyphStyleField", "kind"), KvError) << "the view refused";
    EXPECT_EQ(view.SlotField(1), bound);
    EXPECT_EQ(view.slotChanges, (std::vector<int>{1}));
    try {
        view.BindSlot(1, other->FindField("kind"));
    } catch (const KvError& e) {
        EXPECT_EQ(e.Message(),
                  "The field kind is not in the table cars of the slot GlyphStyleField");
    }
}

} // namespace
