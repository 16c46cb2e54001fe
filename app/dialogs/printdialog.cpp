/*
 * Turns a game into a printable sheet, either text lines or a picture, and delivers it to a file
 * or a printer's pages. The free functions build the sheet, write it to .txt or .png files and
 * paint it on a QPrinter, and the two file writers report through a PrintOutcome. The dialog
 * paints nothing itself: it loads the print settings in Start, stores them again in Accept and
 * then passes target and form to the Print hook. The caller has to run Start before showing the
 * dialog, as the constructor leaves the part boxes and the file name unset.
 */
#include "app/dialogs/printdialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <system_error>

#include "app/core/qtext.h"
#include "app/dialogs/dialogs.h"
#include "support/file.h"

namespace tvx::app {

namespace {

// The box-drawing characters of code page 437 the text diagram uses, as Unicode.
QString Cp437Text(std::string_view text) {
    // Each input byte yields exactly one QChar, so the diagram's columns stay aligned in a
    // fixed-pitch font and the reserved size is exact.
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (char c : text) {
        switch (static_cast<unsigned char>(c)) {
            case 0xC9:
                out += QChar(0x2554);
                break;  // ╔
            case 0xBB:
                out += QChar(0x2557);
                break;  // ╗
            case 0xC8:
                out += QChar(0x255A);
                break;  // ╚
            case 0xBC:
                out += QChar(0x255D);
                break;  // ╝
            case 0xCD:
                out += QChar(0x2550);
                break;  // ═
            case 0xBA:
                out += QChar(0x2551);
                break;  // ║
            case 0xD1:
                out += QChar(0x2564);
                break;  // ╤
            case 0xCF:
                out += QChar(0x2567);
                break;  // ╧
            case 0xC7:
                out += QChar(0x255F);
                break;  // ╟
            case 0xB6:
                out += QChar(0x2562);
                break;  // ╢
            case 0xC4:
                out += QChar(0x2500);
                break;  // ─
            case 0xB3:
                out += QChar(0x2502);
                break;  // │
            case 0xC5:
                out += QChar(0x253C);
                break;  // ┼
            case 0xDB:
                out += QChar(0x2588);
                break;  // █
            case 0xB1:
                out += QChar(0x2592);
                break;  // ▒
            default:
                // Bytes outside the table, such as letters, digits and line ends, pass through
                // with their Latin-1 value.
                out += QChar::fromLatin1(c);
                break;
        }
    }
    return out;
}

// A text's lines without their CR LF ends.
QStringList TextLines(const QString& text) {
    // The split leaves an empty piece after the final line end, and one such piece is dropped:
    // "a\r\n\r\n" splits into "a", "", "" and gives "a", "". Intended blank lines therefore
    // survive, and an empty text gives no lines at all.
    QStringList lines = QString(text).remove('\r').split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
}

// The fixed-pitch font of the sheet ("Courier New", or the system's fixed font in its place).
QFont SheetFont(int pixels) {
    QFont font("Courier New");
    font.setStyleHint(QFont::TypeWriter);
    // QFontInfo describes the font really matched on this system, not the one asked for. The pixel
    // size is set after this choice so that it applies to the replacement font too.
    if (!QFontInfo(font).fixedPitch()) font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixels);
    return font;
}

std::string WithExtension(const std::filesystem::path& base, const char* extension) {
    // The extension is appended rather than replaced, so a dot in the base name is kept: "game.v2"
    // becomes "game.v2.txt".
    return base.string() + extension;
}

}  // namespace

QStringList SheetPageLines(const game::TGame& game, const game::SheetParts& parts) {
    const game::SheetTexts texts = game::TextSheetParts(game, parts);
    // The Info and Moves texts go through Q, while the diagram needs the code page table first, or
    // its frame would come out as Latin-1 letters.
    QStringList lines = TextLines(Q(texts.Info));
    lines += TextLines(Cp437Text(texts.Diagram));
    lines += TextLines(Q(texts.Moves));
    return lines;
}

QImage SheetPicture(const game::TGame& game, const game::SheetParts& parts) {
    std::vector<game::SheetRow> rows;
    // Without a game kind there are no rules to set up, so the picture then has no move rows.
    if (parts.Moves && game.Kind != rules::GameKind::None) {
        rules::Rules r;
        r.SetupGame(game.Kind, game.Rules);
        rows = game::SheetMoveRows(r, game, parts.Time);
    }
    QStringList info;
    if (parts.GameInfo) {
        for (const std::string& line : game::SheetInfoLines(game))
            info << Q(line);
        info << QString();  // an empty line before the moves, as on the text sheet
    }

    const QFont font = SheetFont(14);
    const QFontMetrics metrics(font);
    const int gap = metrics.horizontalAdvance(' ');
    // The columns stand at 0, 32 and 104, moved right where a column's text is wider.
    int numberWidth = 0, firstWidth = 0, secondWidth = 0, infoWidth = 0;
    // The widths are measured over all rows before anything is drawn, because the column positions
    // and the image size depend on the widest text.
    for (const game::SheetRow& row : rows) {
        numberWidth = std::max(numberWidth, metrics.horizontalAdvance(Q(row.Number) + "."));
        firstWidth = std::max(firstWidth, metrics.horizontalAdvance(Q(row.First)));
        secondWidth = std::max(secondWidth, metrics.horizontalAdvance(Q(row.Second)));
    }
    for (const QString& line : info)
        infoWidth = std::max(infoWidth, metrics.horizontalAdvance(line));
    // With a gap of 8, numbers 20 wide keep the column at 32, while numbers 30 wide move it to 38.
    // The next line works alike: first moves 80 wide after x 32 push the second column from 104 to
    // 120.
    const int firstX = std::max(32, numberWidth + gap);
    const int secondX = std::max(104, firstX + firstWidth + gap);
    const int lineHeight = metrics.lineSpacing();
    const int lineCount = static_cast<int>(info.size() + rows.size());
    const int width = std::max({200, secondX + secondWidth, infoWidth}) + gap;
    // At least one line is counted, so an empty sheet still gives an image that can be painted on.
    // The extra half line leaves room below the last row.
    const int height = std::max(1, lineCount) * lineHeight + lineHeight / 2;

    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // drawText takes the baseline as its y, so the first line starts one ascent down instead of at
    // 0.
    int y = metrics.ascent();
    for (const QString& line : info) {
        painter.drawText(0, y, line);
        y += lineHeight;
    }
    for (const game::SheetRow& row : rows) {
        painter.drawText(0, y, Q(row.Number) + ".");
        painter.drawText(firstX, y, Q(row.First));
        painter.drawText(secondX, y, Q(row.Second));
        y += lineHeight;
    }
    return picture;
}

QString PrintJobTitle(const game::SheetParts& parts) {
    // "Diagram" also covers a diagram printed with game information, and a sheet with neither
    // diagram nor moves is titled "Moves".
    if (parts.Diagram && parts.Moves) return "Game";
    return parts.Diagram ? "Diagram" : "Moves";
}

PrintOutcome PrintTextToFile(const std::filesystem::path& fileBase, const std::string& sheet,
                             bool overwrite, const std::function<bool(const std::string&)>& retry) {
    PrintOutcome outcome;
    const std::filesystem::path path = WithExtension(fileBase, ".txt");
    std::error_code error;
    const bool exists = std::filesystem::exists(path, error);
    std::string content;
    if (exists) {
        // The old file is read even when it is to be overwritten, since its content decides
        // whether it is a print file and may be replaced.
        const std::optional<std::string> old = support::ReadWholeFile(path, retry);
        if (!old) {
            outcome.Problem = path.string() + " could not be read";
            return outcome;
        }
        if (!game::IsPrintFile(*old)) {
            outcome.Problem = path.string() + " is not print file";
            return outcome;
        }
        // When appending, the old content already begins with the header, so none is added. The
        // whole file is then written anew, old sheets included.
        content = overwrite ? game::PrintFileHeader() : *old;
    } else {
        content = game::PrintFileHeader();
    }
    content += sheet;
    if (!support::WriteWholeFile(path, content, retry)) {
        outcome.Problem = path.string() + " could not be written";
        return outcome;
    }
    outcome.Done = true;
    outcome.Status = std::string(exists ? "Overwrited " : "Created ") + path.string();
    return outcome;
}

PrintOutcome PrintPictureToFile(const std::filesystem::path& fileBase, const QImage& sheet) {
    PrintOutcome outcome;
    const std::filesystem::path path = WithExtension(fileBase, ".png");
    const QString name = QString::fromStdString(path.string());
    const bool exists = QFileInfo::exists(name);
    QImage old;
    if (exists) old.load(name);
    // A missing or unreadable old picture is a null image of size 0 x 0, so the new sheet alone
    // sets the size. Otherwise the sheets stack: 208 x 100 with a new 300 x 50 gives 300 x 150.
    QImage picture(std::max(old.width(), sheet.width()), old.height() + sheet.height(),
                   QImage::Format_RGB32);
    // A new QImage has undefined pixels, and the narrower of the two sheets leaves a strip at its
    // right that must be white.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    if (!old.isNull()) painter.drawImage(0, 0, old);
    painter.drawImage(0, old.height(), sheet);
    // The painter is ended before saving so that nothing is still drawing on the image.
    painter.end();
    if (!picture.save(name, "PNG")) {
        outcome.Problem = path.string() + " could not be written";
        return outcome;
    }
    outcome.Done = true;
    outcome.Status = std::string(exists ? "Overwrited " : "Created ") + path.string();
    return outcome;
}

bool PaintText(QPrinter& printer, const QStringList& lines) {
    QPainter painter(&printer);
    if (!painter.isActive()) return false;
    // 10-point text, as a typewriter sheet: the font is sized for the printer's resolution.
    const int pixels = std::max(8, printer.resolution() * 10 / 72);
    painter.setFont(SheetFont(pixels));
    // The metrics are taken for the printer as device, so line heights match what the painter
    // draws there rather than the screen.
    const QFontMetrics metrics(painter.font(), &printer);
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int lineHeight = metrics.lineSpacing();
    int y = metrics.ascent();
    for (const QString& line : lines) {
        // The test comes before drawing, so a new page is begun when a line is waiting for it and
        // no blank page follows the last line.
        if (y > page.height()) {
            printer.newPage();
            y = metrics.ascent();
        }
        painter.drawText(0, y, line);
        y += lineHeight;
    }
    return painter.end();
}

bool PaintPicture(QPrinter& printer, const QImage& sheet) {
    QPainter painter(&printer);
    if (!painter.isActive()) return false;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no screen, 96 dots per inch stand in, and the lower bound of 1 below keeps the division
    // defined. A 600-dpi printer and a 96-dpi screen give a scale of 6.25, so a picture 208 pixels
    // wide covers 1300 printer dots.
    const double screenDpi = screen != nullptr ? screen->logicalDotsPerInch() : 96.0;
    const double scale = printer.resolution() / std::max(1.0, screenDpi);
    painter.drawImage(QRectF(0, 0, sheet.width() * scale, sheet.height() * scale), sheet);
    return painter.end();
}

// The settings are held by reference and written in Accept, so they must outlive the dialog.
TfPrint::TfPrint(game::PrintSettings& settings, Hooks hooks, QWidget* parent)
    : QDialog(parent), settings_(settings), hooks_(std::move(hooks)) {
    setObjectName("fPrint");
    setWindowTitle("Print");

    // The boxes and buttons are made without a parent; adding them to a group box's layout gives
    // them one. Radio buttons exclude each other among siblings, so the targets and the forms make
    // two independent groups by sitting in different group boxes.
    auto check = [](const QString& caption, const QString& name) {
        auto* box = new QCheckBox(caption);
        box->setObjectName(name);
        return box;
    };
    auto radio = [](const QString& caption, const QString& name) {
        auto* button = new QRadioButton(caption);
        button->setObjectName(name);
        return button;
    };

    auto* parts = new QGroupBox("Print");
    auto* partsLayout = new QVBoxLayout(parts);
    info_ = check("&Game Info", "GameInfo");
    diagram_ = check("&Diagram", "Diagram");
    time_ = check("&Time", "Time");
    moves_ = check("&Moves", "Moves");
    for (QCheckBox* box : {info_, diagram_, time_, moves_})
        partsLayout->addWidget(box);
    partsLayout->addStretch();

    auto* target = new QGroupBox("Print to");
    auto* targetLayout = new QGridLayout(target);
    toFile_ = radio("&File", "File");
    toPrinter_ = radio("P&rinter", "Printer");
    toPdf_ = radio("P&DF file", "Pdf");
    fileName_ = new QLineEdit;
    fileName_->setObjectName("FileName");
    fileName_->setMinimumWidth(fontMetrics().horizontalAdvance('x') * 40);
    fileName_->setToolTip(
        "The print file without its extension: text goes to .txt, pictures to .png, PDF to .pdf");
    auto* browse = new QToolButton;
    browse->setObjectName("Browse");
    browse->setText("...");
    browse->setToolTip("Print to file");
    connect(browse, &QToolButton::clicked, this, [this] {
        if (!hooks_.AskFile) return;
        const auto chosen = hooks_.AskFile(fileName_->text());
        if (!chosen) return;
        // The file is named without its extension: each form adds its own.
        QFileInfo info(*chosen);
        const QString suffix = info.suffix().toLower();
        const bool known = suffix == "txt" || suffix == "png" || suffix == "pdf";
        // Only the last suffix is cut, and only a known one: "out/game.v2.PDF" becomes
        // "out/game.v2", while "out/game.v2" stays as it is.
        fileName_->setText(known ? info.path() + "/" + info.completeBaseName() : *chosen);
        // Picking a file while the printer is selected switches to the file target; a selected PDF
        // target is kept.
        if (toPrinter_->isChecked()) toFile_->setChecked(true);
    });
    overwrite_ = check("&Overwrite", "Overwrite");
    targetLayout->addWidget(toFile_, 0, 0);
    targetLayout->addWidget(toPrinter_, 0, 1);
    targetLayout->addWidget(toPdf_, 0, 2);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(fileName_, 1);
    fileRow->addWidget(browse);
    targetLayout->addLayout(fileRow, 1, 0, 1, 3);
    targetLayout->addWidget(overwrite_, 2, 0, 1, 3);

    auto* form = new QGroupBox("Print as");
    auto* formLayout = new QVBoxLayout(form);
    asText_ = radio("Te&xt", "Text");
    asGraphics_ = radio("Gr&aphics", "Graphics");
    formLayout->addWidget(asText_);
    formLayout->addWidget(asGraphics_);
    formLayout->addStretch();
    // Target and form are not part of what Start loads or Accept stores. These defaults are set
    // once, and a dialog shown again keeps its last selection.
    toFile_->setChecked(true);
    asText_->setChecked(true);

    auto* buttons = new QDialogButtonBox;
    AddDialogButton(*buttons, "&OK", QDialogButtonBox::AcceptRole);
    AddDialogButton(*buttons, "&Cancel", QDialogButtonBox::RejectRole);
    // The action role neither accepts nor rejects, so the dialog stays open during and after the
    // printer setup.
    QPushButton* setup = AddDialogButton(*buttons, "&Setup...", QDialogButtonBox::ActionRole);
    // The button leads to Accept, not straight to QDialog::accept, because the choices must be
    // stored before the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(setup, &QPushButton::clicked, this, [this] {
        if (hooks_.SetupPrinter) hooks_.SetupPrinter();
    });

    auto* top = new QHBoxLayout;
    top->addWidget(parts);
    top->addWidget(form);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(target);
    layout->addWidget(buttons);
}

void TfPrint::Start() {
    info_->setChecked(settings_.GIn);
    diagram_->setChecked(settings_.Dia);
    moves_->setChecked(settings_.Mov);
    time_->setChecked(settings_.Tim);
    overwrite_->setChecked(settings_.Ovr);
    // ExpandedPath turns the stored name into the path shown, and Accept applies StoredPath for
    // the way back. A hook that is not set leaves the name unchanged.
    const std::filesystem::path file = hooks_.ExpandedPath
                                           ? hooks_.ExpandedPath(settings_.FileName)
                                           : std::filesystem::path(settings_.FileName);
    fileName_->setText(QString::fromStdString(file.string()));
}

PrintTarget TfPrint::Target() const {
    // One button of the group is always checked, so when it is neither the printer nor PDF it is
    // the file.
    if (toPrinter_->isChecked()) return PrintTarget::Printer;
    return toPdf_->isChecked() ? PrintTarget::Pdf : PrintTarget::File;
}

PrintForm TfPrint::Form() const {
    return asGraphics_->isChecked() ? PrintForm::Graphics : PrintForm::Text;
}

void TfPrint::Accept() {
    // The settings are filled before the Print hook runs: the hook receives just target and form,
    // so parts, overwrite flag and file name reach it through the settings.
    settings_.GIn = info_->isChecked();
    settings_.Dia = diagram_->isChecked();
    settings_.Mov = moves_->isChecked();
    settings_.Tim = time_->isChecked();
    settings_.Ovr = overwrite_->isChecked();
    const std::filesystem::path file(fileName_->text().trimmed().toStdString());
    settings_.FileName = hooks_.StoredPath ? hooks_.StoredPath(file) : file.string();
    // The dialog is closed first, so it no longer stands open while the hook prints. Target and
    // form can still be read, as closing leaves the buttons unchanged.
    accept();
    if (hooks_.Print) hooks_.Print(Target(), Form());
}

}  // namespace tvx::app
