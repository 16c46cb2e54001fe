// The game sounds and the Sounds dialog, through a recording audio output.

#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include "app/core/sounds.h"
#include "app/dialogs/soundsdialog.h"
#include "app/shell/mainwindow.h"
#include "support/bytes.h"
#include "support/wave.h"
#include "tests/app/apptest.h"

using namespace tvx;
using tvx::app::test::Sandbox;
using tvx::app::test::ShowMain;
using tvx::app::test::Trigger;

namespace {

app::TfSounds* OpenSounds(app::TfMain& w) {
    Trigger(w, "Sounds1");
    return w.findChild<app::TfSounds*>();
}

void SelectRow(app::TfSounds& dialog, int row) {
    dialog.Events()->clearSelection();
    dialog.Events()->setCurrentItem(dialog.Events()->topLevelItem(row));
    dialog.Events()->topLevelItem(row)->setSelected(true);
}

}  // namespace

class SoundsTest : public QObject {
    Q_OBJECT

  private slots:
    void soundsPlayOnlyWhenSwitchedOnButThePreviewAlways() {
        Sandbox box;
        auto w = box.Start();
        ShowMain(*w);
        // The program's own sound files are found and played (the first run's new game has
        // played its sound already).
        box.Audio->Plays = box.Audio->Beeps = 0;
        const qsizetype messages = box.Log->Messages.size();
        w->Sounds().Play(app::SoundEvent::Move);
        QCOMPARE(box.Audio->Plays, 1);
        w->Sounds().Play(app::SoundEvent::Warning);  // no file: the desktop's beep
        QCOMPARE(box.Audio->Beeps, 1);
        QCOMPARE(box.Log->Messages.size(), messages);

        // Sound switched off in the dialog: no event plays, the preview still does.
        app::TfSounds* dialog = OpenSounds(*w);
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->Events()->topLevelItemCount(), 14);
        QCOMPARE(dialog->Events()->topLevelItem(3)->text(1), QString("Capture.wav"));
        dialog->Button("Sound")->click();
        dialog->Button("Apply")->click();
        w->Sounds().Play(app::SoundEvent::Move);
        w->Sounds().Play(app::SoundEvent::Capture);
        QCOMPARE(box.Audio->Plays, 1);
        QCOMPARE(w->Sounds().Played(app::SoundEvent::Move), 2u);  // asked for, not played
        SelectRow(*dialog, app::SoundEvent::Capture);
        dialog->Button("Preview")->click();
        QCOMPARE(box.Audio->Plays, 2);

        // Switching one event off: the switch turns back on for the others.
        dialog->Button("Sound")->click();
        SelectRow(*dialog, app::SoundEvent::Move);
        QCOMPARE(dialog->Button("Enable")->text(), QString("&Disable"));
        dialog->Button("Enable")->click();
        QVERIFY(!dialog->Working()[app::SoundEvent::Move].Enabled);
        dialog->Button("OK")->click();
        w->Sounds().Play(app::SoundEvent::Move);
        w->Sounds().Play(app::SoundEvent::Capture);
        QCOMPARE(box.Audio->Plays, 3);
        // The list changed: it is written with the settings.
        QVERIFY(w->close());
        QVERIFY(box.SettingsText().contains("Move Enabled=0"));
    }

    void aFileThatFailsItsCheckSilencesItsEvent() {
        Sandbox box;
        std::vector<uint8_t> bits24 = support::MakeWave({1, 2, 3, 4}, 8000);
        support::WriteLittle<uint16_t>(bits24.data() + 34, 24);
        box.Write("bad.wav", QByteArray(reinterpret_cast<const char*>(bits24.data()),
                                        static_cast<qsizetype>(bits24.size())));
        std::vector<uint8_t> longer = support::MakeWave({1, 2, 3, 4}, 8000);
        support::WriteLittle<uint32_t>(longer.data() + 4, 4000);
        box.Write("long.wav", QByteArray(reinterpret_cast<const char*>(longer.data()),
                                         static_cast<qsizetype>(longer.size())));
        auto w = box.Start();
        ShowMain(*w);
        box.Audio->Plays = 0;
        box.Log->Messages.clear();
        app::TfSounds* dialog = OpenSounds(*w);
        QVERIFY(dialog != nullptr);
        // Choosing the files checks them at once.
        box.Log->Files = {box.Dir.filePath("bad.wav")};
        SelectRow(*dialog, app::SoundEvent::Tick);
        dialog->Button("SelectFile")->click();
        QCOMPARE(box.Log->Messages.size(), 1);
        QVERIFY(box.Log->Messages[0].endsWith("bad.wav: Wave format not supported"));
        box.Log->Files = {box.Dir.filePath("long.wav")};
        SelectRow(*dialog, app::SoundEvent::Capture);
        dialog->Button("SelectFile")->click();
        QVERIFY(box.Log->Messages[1].endsWith("long.wav: Wave bytes following repaired"));
        dialog->Button("OK")->click();
        // The repaired file plays; the 24-bit one is refused once and its event stays silent.
        w->Sounds().Play(app::SoundEvent::Capture);
        QCOMPARE(box.Audio->Plays, 1);
        w->Sounds().Play(app::SoundEvent::Tick);
        w->Sounds().Play(app::SoundEvent::Tick);
        QCOMPARE(box.Audio->Plays, 1);
        QCOMPARE(box.Log->Messages.filter("Wave format not supported").size(), 2);  // dialog, play
    }
};

QTEST_MAIN(SoundsTest)
#include "sounds_test.moc"
