// The "New Game" dialog driven through its controls, on the offscreen platform.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <functional>
#include <memory>
#include <vector>

#include "app/dialogs/newgamedialog.h"
#include "rules/gamekind.h"
#include "rules/geometry.h"

using namespace tvx;
using rules::GameKind;
using rules::TGameOpt;

namespace {

// Each option button and the switch it stands for.
struct SwitchField {
    // Object name of the check box. It is the key for Find and also the message when a comparison
    // in a loop over the table fails.
    const char* Name;
    // Pointer to member, so options.*Field reads the switch from whichever record is at hand, and
    // one loop can compare the boxes with a preset or a stored choice.
    bool TGameOpt::*Field;
};
const SwitchField Switches[] = {
    {"Suicide", &TGameOpt::Suicide},
    {"ReuseCaptured", &TGameOpt::ReuseCaptured},
    {"MustCapture", &TGameOpt::MustCapture},
    {"Promote", &TGameOpt::Promote},
    {"Illegal", &TGameOpt::Illegal},
    {"LongestJump", &TGameOpt::LongestJump},
    {"BackwardJump", &TGameOpt::BackwardJump},
    {"FastKing", &TGameOpt::FastKing},
    {"Fall", &TGameOpt::Fall},
};

// The dialog, shown, so its layout has placed every control where a click can reach it.
struct Fixture {
    // The dialog's OK writes into this object, which is where OkStoresAndCancelDoesNot looks for
    // the result. It is declared before Dialog, so it is built first and destroyed last.
    game::NewGameSettings Settings;
    std::unique_ptr<app::TfNew> Dialog;

    explicit Fixture(game::NewGameSettings settings = {}) : Settings(std::move(settings)) {
        // This takes the member Settings. The parameter settings has been moved from by now, and
        // it would be gone once the constructor returns.
        Dialog = std::make_unique<app::TfNew>(Settings);
        Dialog->show();
    }

    // Looks a control up by type and object name together, so a control of another class under the
    // same name counts as absent. Callers that don't care about the class ask for QWidget.
    template <typename W>
    W* Find(const char* name) const {
        auto* w = Dialog->findChild<W*>(name);
        // qFatal ends the program, so callers can use the pointer unchecked. QVERIFY would not do
        // here: it returns without a value on failure, and this function has to return one.
        if (w == nullptr) qFatal("no control %s", name);
        return w;
    }
    QComboBox* Combo(const char* name) const { return Find<QComboBox>(name); }
    QCheckBox* Box(const char* name) const { return Find<QCheckBox>(name); }
    QPushButton* Button(const char* name) const { return Find<QPushButton>(name); }

    // Chooses the list entry with this text, as a person picks it.
    void Choose(const char* combo, const QString& text) const {
        QComboBox* c = Combo(combo);
        // findText matches the whole text by default, so "3" does not pick "13" or "23".
        const int index = c->findText(text);
        if (index < 0) qFatal("%s has no entry %s", combo, qPrintable(text));
        // setCurrentIndex alone does not emit activated, which Qt keeps for a choice made by the
        // user. The signal is therefore sent by hand afterwards, when the new index is already in
        // place, as it is after a real pick.
        c->setCurrentIndex(index);
        emit c->activated(index);
    }
    void ChooseKind(GameKind kind) const {
        // Only the pointer is passed on, so the name is read up to its terminating zero, and
        // KindName has to give text that ends in one.
        Choose("GameType", QString::fromUtf8(rules::KindName(kind).data()));
    }
    void ChooseSize(int width, int height) const {
        // The order matters, because a later choice can lower the size chosen before it. With 2
        // and 23 the width is narrowed first, which makes room for the full height.
        Choose("BoardWidth", QString::number(width));
        Choose("BoardHeight", QString::number(height));
    }
    void Click(const char* name) const {
        QWidget* w = Find<QWidget>(name);
        // Stops at a control that a person could not click. Otherwise the click would have no
        // effect and a later comparison would fail with no hint of the cause.
        if (!w->isVisible() || !w->isEnabled()) qFatal("%s cannot be clicked", name);
        QTest::mouseClick(w, Qt::LeftButton);
    }
    QString VariantText() const { return Combo("Variantion")->currentText(); }
    int VariantIndex() const { return Combo("Variantion")->currentIndex(); }
    // toInt gives 0 when the list has no current text, so a missing size shows up as 0 in a
    // comparison.
    int Width() const { return Combo("BoardWidth")->currentText().toInt(); }
    int Height() const { return Combo("BoardHeight")->currentText().toInt(); }
};

bool SameRules(TGameOpt a, const TGameOpt& b) {
    // a is a copy, so taking over b's name changes nothing for the caller and leaves the rest of
    // the record to decide the comparison.
    a.Name = b.Name;
    return a == b;
}

// The largest value of `free` (at most 23) for which the board fits the kind's array.
int LargestFitting(GameKind kind, int fixed, bool freeIsHeight) {
    // Stays 0 when not even a size of 1 fits.
    int best = 0;
    // Runs through to 23 without stopping at the first size that does not fit. With fixed = 23 and
    // freeIsHeight it tries 23x1, 23x2 and so on up to 23x23, and the last one that fits wins.
    for (int v = 1; v <= 23; ++v) {
        const int w = freeIsHeight ? fixed : v;
        const int h = freeIsHeight ? v : fixed;
        if (rules::CapacityNeeded(kind, w, h) <= rules::InfoOf(kind).Capacity) best = v;
    }
    return best;
}

}  // namespace

// Makes GameKind usable as a column type in the _data functions and in QFETCH. It has to stand
// outside any namespace and before the first use of the type in a column.
Q_DECLARE_METATYPE(GameKind)

class NewGameDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void ShowingFillsFromTheStoredKind();
    void ChessOffPresetThenGiveAway();
    void EveryChangeRecomputesTheVariant();
    // Qt Test pairs a slot ending in _data with the slot of the same name without the ending: it
    // runs the first to fill the table, then the second once for each row.
    void VisibilityByKind_data();
    void VisibilityByKind();
    void WideningLowersTheOtherSize_data();
    void WideningLowersTheOtherSize();
    void ShuffleText();
    void KindSwitchKeepsEachKindsChoices();
    void OkStoresAndCancelDoesNot_data();
    void OkStoresAndCancelDoesNot();
    void OkNeedsAKindAndSizes_data();
    void OkNeedsAKindAndSizes();
};

// Fills the settings for two kinds, one matching a preset and one just off it, and checks that the
// dialog shows the stored kind without any choice being made, then the other after a switch.
void NewGameDialogTest::ShowingFillsFromTheStoredKind() {
    game::NewGameSettings stored;
    stored.GameType = GameKind::Gomoku;
    TGameOpt fall = rules::Preset(GameKind::Gomoku, 1);
    fall.Name.clear();  // names are not stored
    stored.Options[static_cast<size_t>(GameKind::Gomoku)] = fall;
    // The give-away chess switches as the settings keep them: without Illegal, which is not
    // stored, so the rules no longer equal the preset.
    TGameOpt giveAway = rules::Preset(GameKind::Chess, 1);
    giveAway.Name.clear();
    giveAway.Illegal = false;
    stored.Options[static_cast<size_t>(GameKind::Chess)] = giveAway;

    Fixture f(stored);
    QCOMPARE(f.Dialog->objectName(), QString("fNew"));
    QCOMPARE(f.Dialog->windowTitle(), QString("New Game"));
    QCOMPARE(f.Combo("GameType")->currentText(), QString("Gomoku"));
    QCOMPARE(f.Combo("Variantion")->count(), rules::PresetCount(GameKind::Gomoku));
    QCOMPARE(f.VariantText(), QString("Fall Down"));
    QCOMPARE(f.Width(), 7);
    QCOMPARE(f.Height(), 6);
    QCOMPARE(f.Combo("LineSize")->currentText(), QString("4"));
    // Goes over all the switches, including those hidden for Gomoku, so a hidden box must hold the
    // right state too.
    for (const SwitchField& s : Switches)
        QVERIFY2(f.Box(s.Name)->isChecked() == fall.*s.Field, s.Name);
    QCOMPARE(f.Dialog->Kind(), GameKind::Gomoku);
    // The name was cleared before storing, so it can only come from matching the rules against the
    // presets.
    QCOMPARE(f.Dialog->Options().Name, std::string("Fall Down"));

    f.ChooseKind(GameKind::Chess);
    QCOMPARE(f.VariantIndex(), -1);
    QVERIFY(f.Box("Suicide")->isChecked());
    QVERIFY(f.Box("MustCapture")->isChecked());
    QVERIFY(!f.Box("Illegal")->isChecked());
    QCOMPARE(f.Dialog->Options().Name, std::string());
}

void NewGameDialogTest::ChessOffPresetThenGiveAway() {
    Fixture f;
    f.ChooseKind(GameKind::Chess);
    QCOMPARE(f.VariantText(), QString("Standard"));
    f.ChooseSize(10, 10);
    // The board is 10x10 by now, so this click gives neither the standard rules nor the give-away
    // preset, which is played on 8x8.
    f.Click("Suicide");
    QCOMPARE(f.VariantIndex(), -1);
    QCOMPARE(f.Dialog->Options().SquareX, 10u);
    QVERIFY(f.Dialog->Options().Suicide);

    // Picking a preset replaces the whole record: the sizes go from 10x10 back to 8x8 and the
    // switches follow the preset.
    f.Choose("Variantion", "Suicide (Give Away)");
    const TGameOpt& preset = rules::Preset(GameKind::Chess, 1);
    QCOMPARE(f.VariantText(), QString("Suicide (Give Away)"));
    QCOMPARE(f.Width(), 8);
    QCOMPARE(f.Height(), 8);
    for (const SwitchField& s : Switches)
        QVERIFY2(f.Box(s.Name)->isChecked() == preset.*s.Field, s.Name);
    QVERIFY(f.Box("Illegal")->isChecked());
    QVERIFY(f.Dialog->Options() == preset);  // the whole record, name included
}

// Every kind of change is followed by a new match: leaving the preset deselects it and names
// nothing, coming back selects it again.
void NewGameDialogTest::EveryChangeRecomputesTheVariant() {
    // One change and its exact reverse. Return has to undo everything Leave did, or the last
    // comparison with the whole preset fails. For the width that means 12x10 must still fit, since
    // a lowered height would not come back with the width.
    struct Step {
        const char* What;
        std::function<void(Fixture&)> Leave, Return;
    };
    const std::vector<Step> steps = {
        {"width", [](Fixture& f) { f.Choose("BoardWidth", "12"); },
         [](Fixture& f) { f.Choose("BoardWidth", "10"); }},
        {"height", [](Fixture& f) { f.Choose("BoardHeight", "9"); },
         [](Fixture& f) { f.Choose("BoardHeight", "10"); }},
        {"line size", [](Fixture& f) { f.Choose("LineSize", "3"); },
         [](Fixture& f) { f.Choose("LineSize", "4"); }},
        {"switch on", [](Fixture& f) { f.Click("FastKing"); },
         [](Fixture& f) { f.Click("FastKing"); }},
        {"switch off", [](Fixture& f) { f.Click("BackwardJump"); },
         [](Fixture& f) { f.Click("BackwardJump"); }},
    };
    const TGameOpt& international = rules::Preset(GameKind::Draughts, 0);
    for (const Step& step : steps) {
        // A new dialog for each step, because a dialog keeps the choices made for a kind and one
        // step's leftovers would reach the next.
        Fixture f;
        f.ChooseKind(GameKind::Draughts);
        QCOMPARE(f.VariantIndex(), 0);
        step.Leave(f);
        QVERIFY2(f.VariantIndex() == -1, step.What);
        QVERIFY2(f.Dialog->Options().Name.empty(), step.What);
        // The name is empty at this point, so a plain comparison would differ by the name alone.
        // SameRules shows that the rules themselves have changed.
        QVERIFY2(!SameRules(f.Dialog->Options(), international), step.What);
        step.Return(f);
        QVERIFY2(f.VariantIndex() == 0, step.What);
        QVERIFY2(f.Dialog->Options() == international, step.What);
    }

    // A switch that happens to complete another preset selects that one.
    Fixture f;
    f.ChooseKind(GameKind::Chess);
    f.Click("ReuseCaptured");
    QCOMPARE(f.VariantText(), QString("Crazyhouse (Reuse Captured)"));
    QCOMPARE(f.Dialog->Options().Name, std::string("Crazyhouse (Reuse Captured)"));
}

void NewGameDialogTest::VisibilityByKind_data() {
    QTest::addColumn<GameKind>("kind");
    // Lists the controls the kind shows. The test expects the remaining ones to be hidden, so a
    // new control has to be entered in the rows of the kinds that use it.
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("Draughts") << GameKind::Draughts
                              << QStringList{"Suicide",  "ReuseCaptured", "MustCapture",
                                             "Promote",  "LongestJump",   "BackwardJump",
                                             "FastKing", "LineSize"};
    QTest::newRow("Chess") << GameKind::Chess
                           << QStringList{"Suicide", "ReuseCaptured", "MustCapture",
                                          "Promote", "Illegal",       "Shuffle"};
    QTest::newRow("Shogi") << GameKind::Shogi
                           << QStringList{"Suicide", "ReuseCaptured", "MustCapture", "Promote",
                                          "Illegal"};
    QTest::newRow("Gomoku") << GameKind::Gomoku << QStringList{"Suicide", "Fall", "LineSize"};
    QTest::newRow("Jungle") << GameKind::Jungle << QStringList{"Suicide", "ReuseCaptured"};
    QTest::newRow("Explosion") << GameKind::Explosion << QStringList{"Suicide"};
}

void NewGameDialogTest::VisibilityByKind() {
    QFETCH(GameKind, kind);
    QFETCH(QStringList, shown);
    Fixture f;
    // Come from a kind that shows other controls, so every control has to change.
    f.ChooseKind(kind == GameKind::Gomoku ? GameKind::Chess : GameKind::Gomoku);
    f.ChooseKind(kind);
    // These two are combo boxes and so are not in Switches. They are added by hand to be checked
    // along with the boxes.
    QStringList controls{"Shuffle", "LineSize"};
    for (const SwitchField& s : Switches)
        controls << s.Name;
    for (const QString& name : controls) {
        QWidget* w = f.Find<QWidget>(qPrintable(name));
        QVERIFY2(w->isVisible() == shown.contains(name), qPrintable(name));
    }
    for (const char* always : {"GameType", "Variantion", "BoardWidth", "BoardHeight", "OK"})
        QVERIFY2(f.Find<QWidget>(always)->isVisible(), always);
}

void NewGameDialogTest::WideningLowersTheOtherSize_data() {
    QTest::addColumn<GameKind>("kind");
    // Starts at 1, so the kind with value 0 gets no row.
    for (int k = 1; k < rules::GameKindCount; ++k) {
        const auto kind = static_cast<GameKind>(k);
        QTest::newRow(rules::KindName(kind).data()) << kind;
    }
}

void NewGameDialogTest::WideningLowersTheOtherSize() {
    QFETCH(GameKind, kind);
    Fixture f;
    f.ChooseKind(kind);
    f.ChooseSize(2, 23);  // a narrow board is as high as the list goes for every kind
    QCOMPARE(f.Height(), 23);

    // The board is 2x23 here. Asking for width 23 must keep that width and lower the height to the
    // largest that still fits, not merely to some height that fits.
    f.Choose("BoardWidth", "23");
    const int height = LargestFitting(kind, 23, true);
    QCOMPARE(f.Width(), 23);
    QCOMPARE(f.Height(), height);
    QCOMPARE(f.Dialog->Options().SquareY, static_cast<uint32_t>(height));
    // Where 23x23 fits a kind's array nothing is lowered. Gomoku is held to a smaller height, so
    // at least one row really exercises the lowering.
    if (kind == GameKind::Gomoku) QVERIFY(height < 23);

    // The same in the other direction: the height just lowered is raised to 23, and now the width
    // has to give way.
    f.Choose("BoardHeight", "23");
    const int width = LargestFitting(kind, 23, false);
    QCOMPARE(f.Height(), 23);
    QCOMPARE(f.Width(), width);
    QCOMPARE(f.Dialog->Options().SquareX, static_cast<uint32_t>(width));
    QVERIFY(rules::CapacityNeeded(kind, width, 23) <= rules::InfoOf(kind).Capacity);
}

void NewGameDialogTest::ShuffleText() {
    Fixture f;
    f.ChooseKind(GameKind::Chess);
    QComboBox* shuffle = f.Combo("Shuffle");
    QCOMPARE(shuffle->currentText(), QString("No suffle"));

    f.Choose("Shuffle", "960");
    QCOMPARE(f.Dialog->Options().Shuffle, 960);
    QCOMPARE(f.VariantText(), QString("Wild (Shuffle)"));

    // Typed texts: a number is taken, anything else keeps the value there was.
    const struct {
        const char* Typed;
        int32_t Stored;
    } typed[] = {{"518", 518}, {"abc", 518}, {"-4", 518}, {"", 518}, {"12", 12}};
    // The rows depend on their order, as each one starts from the value the row before left. 518
    // has to survive "abc", "-4" and the empty text before 12 replaces it. "-4" is typed as two
    // keys, and the 4 must not be taken by itself.
    for (const auto& t : typed) {
        shuffle->lineEdit()->clear();
        QTest::keyClicks(shuffle->lineEdit(), t.Typed);
        QVERIFY2(f.Dialog->Options().Shuffle == t.Stored, t.Typed);
    }
    // 12 is a shuffle that no preset has, so the variant list has nothing selected.
    QCOMPARE(f.VariantIndex(), -1);

    // Leaving the field after a text that was not taken shows the stored value again.
    shuffle->lineEdit()->clear();
    QTest::keyClicks(shuffle->lineEdit(), "x7");
    // Typing keys does not end the editing. That takes Enter or a loss of focus, so the signal is
    // sent by hand. The stored value is still 12, from the last row above.
    emit shuffle->lineEdit()->editingFinished();
    QCOMPARE(shuffle->currentText(), QString("12"));

    f.Choose("Shuffle", "No suffle");
    QCOMPARE(f.Dialog->Options().Shuffle, 0);
    QCOMPARE(f.VariantText(), QString("Standard"));
}

void NewGameDialogTest::KindSwitchKeepsEachKindsChoices() {
    Fixture f;
    f.ChooseKind(GameKind::Chess);
    f.Click("ReuseCaptured");
    // Together with the click this takes chess off its presets, so the return below has to restore
    // the separate choices and not just a preset's index.
    f.ChooseSize(9, 9);
    f.ChooseKind(GameKind::Draughts);
    f.Choose("Variantion", "Czech Dama");
    f.ChooseKind(GameKind::Gomoku);
    f.Choose("Variantion", "Tic Tac Toe");

    f.ChooseKind(GameKind::Chess);
    QVERIFY(f.Box("ReuseCaptured")->isChecked());
    QCOMPARE(f.Width(), 9);
    QCOMPARE(f.Height(), 9);
    QCOMPARE(f.VariantIndex(), -1);

    f.ChooseKind(GameKind::Draughts);
    QCOMPARE(f.VariantText(), QString("Czech Dama"));
    QCOMPARE(f.Combo("LineSize")->currentText(), QString("2"));
    QVERIFY(f.Box("FastKing")->isChecked());
    // Preset 3 is the Czech Dama chosen by its text above. The name is compared as well, so it
    // must come back with the rules.
    QVERIFY(f.Dialog->Options() == rules::Preset(GameKind::Draughts, 3));

    f.ChooseKind(GameKind::Gomoku);
    QCOMPARE(f.VariantText(), QString("Tic Tac Toe"));
    QCOMPARE(f.Width(), 3);
    QCOMPARE(f.Combo("LineSize")->currentText(), QString("3"));
    // A kind never visited keeps its stored choice.
    f.ChooseKind(GameKind::Shogi);
    QVERIFY(SameRules(f.Dialog->Options(), rules::Preset(GameKind::Shogi, 0)));
}

void NewGameDialogTest::OkStoresAndCancelDoesNot_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("stored");
    QTest::newRow("OK") << "OK" << true;
    QTest::newRow("Cancel") << "Cancel" << false;
}

void NewGameDialogTest::OkStoresAndCancelDoesNot() {
    QFETCH(QString, button);
    QFETCH(bool, stored);
    game::NewGameSettings before;
    before.GameType = GameKind::Chess;
    // The fixture gets its own copy, so before stays as it was and can serve as the reference for
    // both buttons.
    Fixture f(before);
    f.ChooseKind(GameKind::Draughts);
    f.Choose("Variantion", "English Draughts");
    f.ChooseKind(GameKind::Gomoku);
    f.Choose("Variantion", "Fall Down");
    // Leaves Gomoku off its preset while Draughts stays on one, so both sorts of choice go through
    // OK.
    f.Click("Suicide");
    QVERIFY2(f.Settings == before, "nothing is stored before the dialog closes");

    f.Click(qPrintable(button));
    QCOMPARE(f.Dialog->result(), stored ? int(QDialog::Accepted) : int(QDialog::Rejected));
    if (!stored) {
        QVERIFY(f.Settings == before);
        return;
    }
    QCOMPARE(f.Settings.GameType, GameKind::Gomoku);
    TGameOpt fallSuicide = rules::Preset(GameKind::Gomoku, 1);
    fallSuicide.Suicide = true;
    QVERIFY(SameRules(f.Settings.Options[static_cast<size_t>(GameKind::Gomoku)], fallSuicide));
    // OK stores the choices for Draughts too, although Gomoku is the kind selected at the end.
    QVERIFY(SameRules(f.Settings.Options[static_cast<size_t>(GameKind::Draughts)],
                      rules::Preset(GameKind::Draughts, 1)));
    // Chess was shown first but not changed, so its stored rules must come out as they went in.
    QVERIFY(SameRules(f.Settings.Options[static_cast<size_t>(GameKind::Chess)],
                      before.Options[static_cast<size_t>(GameKind::Chess)]));
    QCOMPARE(f.Dialog->Kind(), GameKind::Gomoku);
    QVERIFY(SameRules(f.Dialog->Options(), fallSuicide));
}

void NewGameDialogTest::OkNeedsAKindAndSizes_data() {
    QTest::addColumn<GameKind>("kind");
    QTest::addColumn<uint32_t>("x");
    QTest::addColumn<uint32_t>("y");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("8x8") << GameKind::Chess << 8u << 8u << true;
    QTest::newRow("2x2") << GameKind::Chess << 2u << 2u << true;
    QTest::newRow("width 1") << GameKind::Chess << 1u << 8u << false;
    QTest::newRow("height 0") << GameKind::Jungle << 7u << 0u << false;
    // The sizes are fine in this row, so the missing kind alone has to keep OK disabled.
    QTest::newRow("no kind") << GameKind::None << 8u << 8u << false;
}

// Sizes below 2 come only from a settings file; the lists do not offer them.
void NewGameDialogTest::OkNeedsAKindAndSizes() {
    QFETCH(GameKind, kind);
    QFETCH(uint32_t, x);
    QFETCH(uint32_t, y);
    QFETCH(bool, enabled);
    game::NewGameSettings stored;
    stored.GameType = kind;
    // Options is indexed by the kind's value, for None as well, so it needs an element for None.
    stored.Options[static_cast<size_t>(kind)].SquareX = x;
    stored.Options[static_cast<size_t>(kind)].SquareY = y;
    Fixture f(stored);
    QCOMPARE(f.Button("OK")->isEnabled(), enabled);
    if (enabled) return;

    // Choosing what was missing enables it.
    if (kind == GameKind::None) {
        // With no kind stored the list has no current entry, rather than falling back to its first
        // one.
        QCOMPARE(f.Combo("GameType")->currentIndex(), -1);
        f.ChooseKind(GameKind::Chess);
    } else {
        f.ChooseSize(5, 5);
    }
    QVERIFY(f.Button("OK")->isEnabled());
}

// Supplies main with a QApplication, which widgets need. The moc file is included after it because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(NewGameDialogTest)
#include "newgamedialog_test.moc"
