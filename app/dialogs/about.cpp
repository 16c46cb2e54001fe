/*
 * Builds the about window and the sentence on the program's build that it shows. BuildDescription
 * takes the compiler from preprocessor macros and the other facts from Qt, some fixed at compile
 * time and some asked at run time. The constructor paints the logo for the screen's pixel ratio
 * and stacks it with the texts and the OK button in one layout, which makes the dialog the owner
 * of the widgets.
 */
#include "app/dialogs/about.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>
#include <QtGlobal>

#include "app/core/qtext.h"
#include "app/dialogs/dialogs.h"
#include "app/dialogs/logo.h"
#include "support/version.h"

namespace tvx::app {

QString BuildDescription() {
    QString compiler;
#if defined(__clang__)
    // Clang defines __GNUC__ as well, so it has to be tested first; the other order would report
    // GCC for a Clang build.
    compiler = QString("Clang %1.%2").arg(__clang_major__).arg(__clang_minor__);
#elif defined(__GNUC__)
    compiler = QString("GCC %1.%2").arg(__GNUC__).arg(__GNUC_MINOR__);
#else
    compiler = "an unknown compiler";
#endif
    // __DATE__ pads a one-digit day with a second blank, which simplified() folds into one. The
    // values go in with a single arg() call, so a percent sign inside one of them is not taken for
    // a place marker.
    return QString("Version %1, built %2 with %3 and Qt %4 for %5.\nRunning with Qt %6 on %7.")
        .arg(Q(support::ProgramVersion), QString(__DATE__).simplified(), compiler, QT_VERSION_STR,
             QSysInfo::buildCpuArchitecture(), qVersion(), QSysInfo::prettyProductName());
}

TfAbout::TfAbout(QWidget* parent) : QDialog(parent) {
    setObjectName("fAbout");
    setWindowTitle("About Tavlix");

    // The pixmap holds real pixels, twice as many each way at a ratio of 2, and is then told its
    // ratio so that DrawLogo can paint in logical coordinates and the label shows it at LogoSize.
    QPixmap logo(LogoSize * devicePixelRatioF());
    logo.setDevicePixelRatio(devicePixelRatioF());
    {
        // The block ends the painter before the pixmap is handed to the label.
        QPainter painter(&logo);
        DrawLogo(painter, font());
    }
    auto* picture = new QLabel;
    picture->setPixmap(logo);
    picture->setAlignment(Qt::AlignCenter);

    auto* title = new QLabel(QString("<b>Tavlix %1</b>").arg(Q(support::ProgramVersion)));
    title->setObjectName("Title");
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    title->setFont(big);
    auto* games = new QLabel(
        "A program for playing and studying two-player board games: Chess and its variants, "
        "Draughts under four rule sets, Shogi, Gomoku with the falling-stone game and Tic Tac "
        "Toe, Jungle and Explosion. Play the engine, another person, or watch the engine play "
        "itself; analyse positions and whole games; keep games with variations, comments and "
        "evaluations in PGN and PDN files.");
    games->setWordWrap(true);
    auto* build = new QLabel(BuildDescription());
    build->setObjectName("Build");
    build->setWordWrap(true);
    build->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QDialogButtonBox;
    AddDialogButton(*buttons, "&OK", QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture);
    layout->addWidget(title);
    layout->addWidget(games);
    layout->addWidget(build);
    layout->addWidget(buttons);
    setFixedWidth(LogoSize.width() + 2 * layout->contentsMargins().left() + 80);
}

}  // namespace tvx::app
