/*
 * Builds a dialog that edits a working copy of the board design and sends each edit out through
 * the Apply hook. Control handlers write into design_ and call Changed; the Show methods go the
 * other way and set filling_, so that the signals they cause do not write back. Start has to run
 * before each opening: it loads the program's design and remembers it in original_. Rejecting the
 * dialog applies original_ again, while OK calls the Save hook and takes the edited design as the
 * new original_.
 */
#include "app/board/boarddesign.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/core/qtext.h"
#include "app/drawing/boardrender.h"

namespace tvx::app {

namespace {

// The stored colour number of a colour: red in the low byte.
uint32_t NumberOf(const QColor& colour) {
    // The colour (0, 90, 170) becomes 0xAA5A00. Alpha is not stored.
    return static_cast<uint32_t>(colour.red()) | static_cast<uint32_t>(colour.green()) << 8 |
           static_cast<uint32_t>(colour.blue()) << 16;
}

QIcon Swatch(const QColor& colour) {
    QPixmap picture(28, 14);
    picture.fill(colour);
    QPainter p(&picture);
    p.setPen(Qt::gray);
    // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, so it is
    // shrunk by 1 to keep the right and bottom edges inside the picture.
    p.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    return QIcon(picture);
}

}  // namespace

TfBoardDesign::TfBoardDesign(Hooks hooks, QWidget* parent)
    : QDialog(parent), hooks_(std::move(hooks)) {
    setObjectName("BoardDesign");
    setWindowTitle("Board Design");

    // The fills of the board.
    fills_ = new QListWidget;
    fills_->setObjectName("Fills");
    // The row number is used as the index into design_.Fills.Fills, so this order has to stay that
    // of the stored fills.
    fills_->addItems({"Background", "Dark Square", "Light Square", "Highlighted Square",
                      "Last Move", "Movable Piece", "Selected Piece", "Possible Target",
                      "Selected Target"});
    fills_->setMaximumWidth(fills_->sizeHintForColumn(0) + 30);
    connect(fills_, &QListWidget::currentRowChanged, this, [this] { ShowFill(); });
    style_ = new QComboBox;
    style_->setObjectName("Style");
    // The index is stored as the fill's Style number; moving an entry would change what existing
    // designs show.
    style_->addItems({"Plain", "Gradient down", "Gradient across", "Gradient diagonal", "Radial",
                      "Horizontal lines", "Vertical lines", "Cross lines", "Frame"});
    connect(style_, &QComboBox::currentIndexChanged, this, [this](int style) {
        if (filling_) return;
        SelectedFill().Style = static_cast<uint8_t>(style);
        Changed();
    });
    effect_ = new QSpinBox;
    effect_->setObjectName("Effect");
    effect_->setRange(0, 16);
    effect_->setSuffix(" / 16");
    connect(effect_, &QSpinBox::valueChanged, this, [this](int effect) {
        if (filling_) return;
        SelectedFill().Effect = static_cast<uint8_t>(effect);
        Changed();
    });
    border_ = new QSpinBox;
    border_->setObjectName("BorderSize");
    border_->setRange(0, 32);
    connect(border_, &QSpinBox::valueChanged, this, [this](int size) {
        if (filling_) return;
        SelectedFill().BorderSize = static_cast<uint8_t>(size);
        Changed();
    });
    auto* fillForm = new QFormLayout;
    // The fill number 0 only says that this is a fill's button and not a piece's. Which fill it
    // edits is the row current at the time of the click, and the getter reads the same row, so the
    // swatch follows the list.
    fillForm->addRow("Colour &1",
                     ColourButton(
                         "", [this] { return ColourOf(SelectedFill().Color0); }, 0, 0));
    fillForm->addRow("Colour &2",
                     ColourButton(
                         "", [this] { return ColourOf(SelectedFill().Color1); }, 0, 1));
    fillForm->addRow("St&yle", style_);
    fillForm->addRow("O&pacity", effect_);
    fillForm->addRow("&Border", border_);
    auto* fillBox = new QGroupBox("Board");
    auto* fillLayout = new QHBoxLayout(fillBox);
    fillLayout->addWidget(fills_);
    fillLayout->addLayout(fillForm, 1);

    // The pieces.
    kind_ = new QComboBox;
    kind_->setObjectName("Kind");
    // Kinds start at 1, so entry 0 holds kind 1. The kind is therefore read from the item's data
    // and not from its index.
    for (int k = 1; k < rules::GameKindCount; ++k)
        kind_->addItem(Q(rules::KindName(rules::GameKind(k))), k);
    // Connected after the entries are added: the first addItem already changes the current index,
    // and ShowPieces needs the file field and the preview, which do not exist yet.
    connect(kind_, &QComboBox::currentIndexChanged, this, [this] { ShowPieces(); });
    pieceFile_ = new QLineEdit;
    pieceFile_->setObjectName("PieceFile");
    pieceFile_->setPlaceholderText("the kind's own pieces");
    connect(pieceFile_, &QLineEdit::editingFinished, this, [this] {
        const int kind = kind_->currentData().toInt();
        // The path is filed under the kind selected now. An emptied field stores an empty path,
        // which stands for the kind's default pieces.
        design_.Pieces.PieceFiles[static_cast<size_t>(kind)] = pieceFile_->text().toStdString();
        ShowPieces();
        Changed();
    });
    auto* browse = new QPushButton("B&rowse...");
    connect(browse, &QPushButton::clicked, this, [this] {
        if (!hooks_.AskPieceFile) return;
        const auto file = hooks_.AskPieceFile("Piece File");
        if (!file) return;
        pieceFile_->setText(QString::fromStdString(file->string()));
        // setText does not send editingFinished, so it is sent by hand to store and apply the
        // chosen file just as a typed one.
        emit pieceFile_->editingFinished();
    });
    preview_ = new QLabel;
    preview_->setObjectName("PiecePreview");
    preview_->setMinimumHeight(44);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(pieceFile_, 1);
    fileRow->addWidget(browse);
    scale_ = new QSpinBox;
    scale_->setObjectName("PieceScale");
    scale_->setRange(10, 100);
    scale_->setSuffix(" %");
    connect(scale_, &QSpinBox::valueChanged, this, [this](int scale) {
        if (filling_) return;
        design_.Pieces.PieceScale = scale;
        Changed();
    });
    // Makes a check box tied to one bool of the piece settings. The member pointer says which one,
    // so the four switches share a single handler.
    auto check = [this](const QString& text, bool game::PieceSetSettings::*field) {
        auto* box = new QCheckBox(text);
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
            if (filling_) return;
            design_.Pieces.*field = on;
            // Rounding changes the pictures in the preview; the other three switches leave them as
            // they are.
            if (field == &game::PieceSetSettings::PieceRounded) ShowPieces();
            Changed();
        });
        return box;
    };
    shadows_ = check("S&hadows", &game::PieceSetSettings::PieceShadows);
    rounded_ = check("Ro&unded", &game::PieceSetSettings::PieceRounded);
    arrow_ = check("Last move &arrow", &game::PieceSetSettings::LastMoveArrow);
    grid_ = check("&Grid lines", &game::PieceSetSettings::GridLines);
    auto* colours = new QHBoxLayout;
    static const char* const colourNames[4] = {"Light", "Dark", "Outline", "Neutral"};
    for (int i = 0; i < 4; ++i) {
        // Fill -1 sends the chosen colour to PieceColors[i] in SetColour.
        colours->addWidget(ColourButton(
            colourNames[i],
            [this, i] { return ColourOf(design_.Pieces.PieceColors[static_cast<size_t>(i)]); }, -1,
            i));
    }
    colours->addStretch(1);
    auto* switches = new QHBoxLayout;
    for (QCheckBox* box : {shadows_, rounded_, arrow_, grid_})
        switches->addWidget(box);
    switches->addStretch(1);
    auto* visibility = new QHBoxLayout;
    for (int side = 0; side < 2; ++side) {
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setObjectName(QString("Player%1Visible").arg(side + 1));
        slider->setRange(0, 16);
        slider->setPageStep(4);
        slider->setTickPosition(QSlider::TicksBelow);
        slider->setTickInterval(4);
        // The side is captured by value, since the loop variable is gone by the time the slider
        // moves.
        connect(slider, &QSlider::valueChanged, this, [this, side](int level) {
            if (filling_) return;
            design_.Visible[static_cast<size_t>(side)] = level;
            Changed();
        });
        auto* caption = new QLabel(side == 0 ? "Player &1 Visible" : "Player &2 Visible");
        caption->setBuddy(slider);
        visibility->addWidget(caption);
        visibility->addWidget(slider, 1);
        visible_[static_cast<size_t>(side)] = slider;
    }
    auto* pieceBox = new QGroupBox("Pieces");
    auto* pieceForm = new QFormLayout(pieceBox);
    pieceForm->addRow("Game &kind", kind_);
    auto* fileCaption = new QLabel("Piece &file");
    fileCaption->setBuddy(pieceFile_);
    pieceForm->addRow(fileCaption, fileRow);
    pieceForm->addRow("", preview_);
    pieceForm->addRow("Colours", colours);
    pieceForm->addRow("&Scale", scale_);
    pieceForm->addRow("", switches);
    pieceForm->addRow(visibility);

    ok_ = new QPushButton("&OK");
    cancel_ = new QPushButton("&Cancel");
    default_ = new QPushButton("&Default");
    connect(ok_, &QPushButton::clicked, this, [this] {
        if (hooks_.Save) hooks_.Save();
        // With nothing left between design_ and original_, a later rejection has nothing to take
        // back.
        original_ = design_;
        accept();
    });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    // Listening to rejected and not just to the Cancel button also covers Escape and closing the
    // window, which QDialog turns into a rejection.
    connect(this, &QDialog::rejected, this, [this] {
        // Closed without OK: the design as it was.
        if (design_ != original_) {
            design_ = original_;
            if (hooks_.Apply) hooks_.Apply(design_);
        }
    });
    connect(default_, &QPushButton::clicked, this, [this] {
        // Only the working copy is replaced: original_ stays, so Cancel can still undo the default
        // design, and nothing is saved before OK.
        design_ = BoardDesign{};
        Show();
        Changed();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(default_);
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fillBox);
    layout->addWidget(pieceBox);
    layout->addLayout(buttons);
    // Left to the end because it runs ShowFill, which needs the style, effect and border controls
    // and the swatches. The row also gives SelectedFill a real selection from the start.
    fills_->setCurrentRow(1);
}

// The getter is used twice: for the colour the chooser starts with, and, kept in swatches_, for
// repainting the button's icon whenever the design is shown. When the chooser gives no colour the
// design stays as it is.
QPushButton* TfBoardDesign::ColourButton(const QString& text, std::function<QColor()> get, int fill,
                                         int which) {
    auto* button = new QPushButton(text);
    button->setObjectName(fill < 0 ? QString("PieceColour%1").arg(which)
                                   : QString("FillColour%1").arg(which));
    connect(button, &QPushButton::clicked, this, [this, get, fill, which, text] {
        if (!hooks_.AskColour) return;
        const auto colour = hooks_.AskColour(get(), text.isEmpty() ? "Colour" : text);
        if (colour) SetColour(fill < 0 ? -1 : fills_->currentRow(), which, *colour);
    });
    swatches_.emplace_back(button, std::move(get));
    return button;
}

game::FillStyle& TfBoardDesign::SelectedFill() {
    // Without a selection the row is -1 and is held to 0, so the reference is valid in any case.
    // It points into design_: assigning through it edits the design.
    const int row = std::clamp(fills_->currentRow(), 0, game::BoardDesignSettings::FillCount - 1);
    return design_.Fills.Fills[static_cast<size_t>(row)];
}

// Numbers out of range are clamped and not refused: piece colour 7 changes colour 3, and for a
// fill any number but 0 changes Color1.
void TfBoardDesign::SetColour(int fill, int which, const QColor& colour) {
    if (fill < 0) {
        design_.Pieces.PieceColors[static_cast<size_t>(std::clamp(which, 0, 3))] = NumberOf(colour);
        ShowPieces();
    } else {
        game::FillStyle& style = design_.Fills.Fills[static_cast<size_t>(
            std::clamp(fill, 0, game::BoardDesignSettings::FillCount - 1))];
        (which == 0 ? style.Color0 : style.Color1) = NumberOf(colour);
    }
    Show();
    Changed();
}

void TfBoardDesign::Start() {
    // Both copies start equal, so closing without an edit applies nothing. Without a Current hook
    // the default design is used.
    design_ = original_ = hooks_.Current ? hooks_.Current() : BoardDesign{};
    Show();
}

void TfBoardDesign::Show() {
    // Setting a control sends the same signal as the user's own change. Without the flag a stored
    // scale of 5 would be shown as 10, the lowest the box allows, and be written back and applied
    // just by opening the window.
    filling_ = true;
    ShowFill();
    scale_->setValue(design_.Pieces.PieceScale);
    shadows_->setChecked(design_.Pieces.PieceShadows);
    rounded_->setChecked(design_.Pieces.PieceRounded);
    arrow_->setChecked(design_.Pieces.LastMoveArrow);
    grid_->setChecked(design_.Pieces.GridLines);
    for (size_t side = 0; side < 2; ++side)
        visible_[side]->setValue(design_.Visible[side]);
    filling_ = false;
    // Runs without the flag, because setting the file field's text does not send editingFinished
    // and so cannot write back.
    ShowPieces();
}

void TfBoardDesign::ShowFill() {
    // The flag's former value is put back at the end, not false: Show calls this with the flag set
    // and still has the scale, switches and sliders to fill in.
    const bool filling = filling_;
    filling_ = true;
    const game::FillStyle& fill = SelectedFill();
    // A style number beyond the list shows as the last entry, an effect above 16 as 16. The stored
    // number stays until the user changes the control.
    style_->setCurrentIndex(std::min<int>(fill.Style, style_->count() - 1));
    effect_->setValue(std::min<int>(fill.Effect, 16));
    border_->setValue(fill.BorderSize);
    for (const auto& [button, get] : swatches_)
        button->setIcon(Swatch(get()));
    filling_ = filling;
}

void TfBoardDesign::ShowPieces() {
    const int kind = kind_->currentData().toInt();
    const std::filesystem::path file = design_.Pieces.PieceFiles[static_cast<size_t>(kind)];
    // While the user is typing in the field its text is left alone.
    if (!pieceFile_->hasFocus()) pieceFile_->setText(QString::fromStdString(file.string()));
    // The pictures the file gives, both players side by side.
    const std::vector<QImage> images =
        hooks_.Pieces ? hooks_.Pieces(rules::GameKind(kind), file) : std::vector<QImage>{};
    constexpr int Size = 36;
    // Each picture takes 38 pixels, so 12 of them make a strip 456 wide. At least one place is
    // kept even without pictures, since a painter cannot draw on an empty pixmap.
    QPixmap strip(std::max<int>(1, static_cast<int>(images.size())) * (Size + 2), Size);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (size_t i = 0; i < images.size(); ++i)
        p.drawImage(QRect(static_cast<int>(i) * (Size + 2), 0, Size, Size), images[i]);
    // Painting has to be finished before the strip is handed to the label.
    p.end();
    preview_->setPixmap(strip);
    preview_->setToolTip(images.empty() ? "No pictures" : QString());
    for (const auto& [button, get] : swatches_)
        button->setIcon(Swatch(get()));
}

void TfBoardDesign::Changed() {
    if (hooks_.Apply) hooks_.Apply(design_);
}

}  // namespace tvx::app
