#include "app/dialogs/newgamedialog.h"
#include "app/core/qtext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "rules/geometry.h"

namespace tvx::app {

namespace {

using rules::GameKind;
using rules::TGameOpt;

// The lists offer board sizes 2..23 and line sizes 1..22.
constexpr int MinSize = 2;
constexpr int MaxSize = 23;
constexpr int MinLine = 1;
constexpr int MaxLine = 22;

const char* const NoShuffle = "No suffle";

struct SwitchInfo {
    const char* Caption;
    const char* Name;
};
constexpr std::array<SwitchInfo, 9> SwitchInfos = {{
    {"Suicide", "Suicide"},
    {"Reuse Captured Pieces", "ReuseCaptured"},
    {"Must Capture Piece", "MustCapture"},
    {"Promote", "Promote"},
    {"Illegal", "Illegal"},
    {"Longest Jump", "LongestJump"},
    {"Backward Jump", "BackwardJump"},
    {"Fast King", "FastKing"},
    {"Fall Down", "Fall"},
}};

// List index of a value in a list of consecutive numbers starting at first; -1 when the list
// does not hold it.
int IndexOf(int64_t value, int first, int last) {
    return value >= first && value <= last ? static_cast<int>(value - first) : -1;
}

// The rules of two rule sets are equal: every field but the name.
bool SameRules(TGameOpt a, const TGameOpt& b) {
    a.Name = b.Name;
    return a == b;
}

bool ValidKind(GameKind kind) {
    return static_cast<int>(kind) < rules::GameKindCount;
}

// Drops the cached sizes of a layout, the layouts inside it and the widgets that hold them. Before
// the dialog is first shown, hiding a control does not reach the caches of the layouts around it,
// so without this a size hint would still count the controls of the kind measured before.
void InvalidateAll(QLayout* layout) {
    layout->invalidate();
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QLayout* inner = item->layout()) InvalidateAll(inner);
        if (QWidget* w = item->widget(); w != nullptr && w->layout() != nullptr) {
            InvalidateAll(w->layout());
            w->updateGeometry();
        }
    }
}

}  // namespace

TfNew::TfNew(game::NewGameSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings), working_(settings) {
    if (!ValidKind(working_.GameType)) working_.GameType = GameKind::None;
    setObjectName("fNew");
    setWindowTitle("New Game");
    BuildControls();
    // One fixed size for every kind: the largest the layout asks for over the kinds' sets of
    // shown controls. Kinds that show fewer switches leave room at the foot of the options box.
    QSize size;
    const GameKind chosen = working_.GameType;
    for (int k = 0; k < rules::GameKindCount; ++k) {
        working_.GameType = static_cast<GameKind>(k);
        ShowVisibility();
        size = size.expandedTo(sizeHint());
    }
    working_.GameType = chosen;
    setFixedSize(size);
    ShowKind();
}

bool& TfNew::SwitchOf(TGameOpt& opt, int which) {
    switch (which) {
        case SuicideSwitch:
            return opt.Suicide;
        case ReuseCapturedSwitch:
            return opt.ReuseCaptured;
        case MustCaptureSwitch:
            return opt.MustCapture;
        case PromoteSwitch:
            return opt.Promote;
        case IllegalSwitch:
            return opt.Illegal;
        case LongestJumpSwitch:
            return opt.LongestJump;
        case BackwardJumpSwitch:
            return opt.BackwardJump;
        case FastKingSwitch:
            return opt.FastKing;
        default:
            return opt.Fall;
    }
}

void TfNew::BuildControls() {
    auto combo = [this](const char* name) {
        auto* box = new QComboBox(this);
        box->setObjectName(name);
        return box;
    };

    gameType_ = combo("GameType");
    for (int k = 1; k < rules::GameKindCount; ++k)
        gameType_->addItem(Q(rules::KindName(static_cast<GameKind>(k))));

    // Wide enough for the longest preset name of any kind, so no name is cut off.
    variant_ = combo("Variantion");
    int longest = 0;
    for (int k = 1; k < rules::GameKindCount; ++k)
        for (int slot = 0; slot < rules::PresetSlots; ++slot)
            longest = std::max(
                longest,
                static_cast<int>(Q(rules::Preset(static_cast<GameKind>(k), slot).Name).size()));
    variant_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    variant_->setMinimumContentsLength(longest);

    width_ = combo("BoardWidth");
    height_ = combo("BoardHeight");
    for (int n = MinSize; n <= MaxSize; ++n) {
        width_->addItem(QString::number(n));
        height_->addItem(QString::number(n));
    }
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(width_);
    sizeRow->addWidget(new QLabel(QString::fromUtf8("×"), this));
    sizeRow->addWidget(height_);
    sizeRow->addStretch();

    // Typed text is taken as it is typed; it is never added to the list. No completion: typing
    // "9" must not turn into "960".
    shuffle_ = combo("Shuffle");
    shuffle_->setEditable(true);
    shuffle_->setInsertPolicy(QComboBox::NoInsert);
    shuffle_->setCompleter(nullptr);
    shuffle_->setMinimumContentsLength(10);
    shuffle_->addItems({NoShuffle, "1", "518", "960"});

    lineSize_ = combo("LineSize");
    for (int n = MinLine; n <= MaxLine; ++n)
        lineSize_->addItem(QString::number(n));

    form_ = new QFormLayout;
    form_->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form_->addRow("Game Type", gameType_);
    form_->addRow("Variantion", variant_);
    form_->addRow("Board Size", sizeRow);
    form_->addRow("Shuffle", shuffle_);
    form_->addRow("Line Size", lineSize_);

    auto* optionsBox = new QGroupBox("Options", this);
    auto* optionsColumn = new QVBoxLayout(optionsBox);
    for (int i = 0; i < SwitchCount; ++i) {
        auto* box = new QCheckBox(SwitchInfos[static_cast<size_t>(i)].Caption, optionsBox);
        box->setObjectName(SwitchInfos[static_cast<size_t>(i)].Name);
        // Only as wide as its text: the whole box is then the place to click.
        box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        optionsColumn->addWidget(box);
        switches_[static_cast<size_t>(i)] = box;
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) { SwitchToggled(i, on); });
    }
    optionsColumn->addStretch();

    // The options box keeps the width of its widest caption, so it stays in place whichever
    // switches a kind shows, and takes the full height of the page.
    optionsBox->setMinimumWidth(optionsBox->sizeHint().width());
    auto* columns = new QHBoxLayout;
    columns->addLayout(form_);
    columns->addSpacing(12);
    columns->addWidget(optionsBox);

    ok_ = new QPushButton("&OK", this);
    ok_->setObjectName("OK");
    ok_->setDefault(true);
    cancel_ = new QPushButton("&Cancel", this);
    cancel_->setObjectName("Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);

    auto* page = new QVBoxLayout(this);
    page->addLayout(columns, 1);
    page->addSpacing(6);
    page->addLayout(buttons);

    connect(gameType_, &QComboBox::currentIndexChanged, this, &TfNew::GameTypeChanged);
    connect(variant_, &QComboBox::currentIndexChanged, this, &TfNew::VariantChosen);
    connect(width_, &QComboBox::currentIndexChanged, this, &TfNew::WidthChanged);
    connect(height_, &QComboBox::currentIndexChanged, this, &TfNew::HeightChanged);
    connect(shuffle_, &QComboBox::editTextChanged, this, &TfNew::ShuffleEdited);
    // A text that is no number leaves the stored value; once the field is left it shows that
    // value again, so what is seen is what the game gets.
    connect(shuffle_->lineEdit(), &QLineEdit::editingFinished, this, &TfNew::ShowShuffle);
    connect(lineSize_, &QComboBox::currentIndexChanged, this, &TfNew::LineSizeChanged);
    connect(ok_, &QPushButton::clicked, this, &TfNew::OkClicked);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void TfNew::ShowKind() {
    const TGameOpt& opt = Current();
    {
        const QSignalBlocker blockType(gameType_);
        gameType_->setCurrentIndex(
            working_.GameType == GameKind::None ? -1 : static_cast<int>(working_.GameType) - 1);
    }
    {
        // The kind's presets up to the first unused slot.
        const QSignalBlocker blockVariant(variant_);
        variant_->clear();
        for (int slot = 0; slot < rules::PresetSlots; ++slot) {
            const TGameOpt& preset = rules::Preset(working_.GameType, slot);
            if (preset.Name.empty()) break;
            variant_->addItem(Q(preset.Name));
        }
    }
    {
        const QSignalBlocker blockWidth(width_);
        const QSignalBlocker blockHeight(height_);
        const QSignalBlocker blockLine(lineSize_);
        width_->setCurrentIndex(IndexOf(opt.SquareX, MinSize, MaxSize));
        height_->setCurrentIndex(IndexOf(opt.SquareY, MinSize, MaxSize));
        lineSize_->setCurrentIndex(IndexOf(opt.LineSize, MinLine, MaxLine));
    }
    ShowShuffle();
    for (int i = 0; i < SwitchCount; ++i) {
        QCheckBox* box = switches_[static_cast<size_t>(i)];
        const QSignalBlocker block(box);
        box->setChecked(SwitchOf(Current(), i));
    }
    ShowVisibility();
    MatchPreset();
    UpdateOk();
}

void TfNew::ShowShuffle() {
    const QSignalBlocker block(shuffle_);
    const int32_t value = Current().Shuffle;
    const int index = value == 0 ? 0 : shuffle_->findText(QString::number(value));
    shuffle_->setCurrentIndex(index);
    if (index < 0) shuffle_->setEditText(QString::number(value));
}

void TfNew::ShowVisibility() {
    const GameKind kind = working_.GameType;
    const bool draughts = kind == GameKind::Draughts;
    const bool chess = kind == GameKind::Chess;
    const bool shogi = kind == GameKind::Shogi;
    const bool gomoku = kind == GameKind::Gomoku;
    const bool stones = gomoku || kind == GameKind::Explosion;

    std::array<bool, SwitchCount> shown{};
    shown[SuicideSwitch] = true;
    shown[ReuseCapturedSwitch] = !stones;
    shown[MustCaptureSwitch] = !stones && kind != GameKind::Jungle;  // Jungle never forces
    shown[PromoteSwitch] = draughts || chess || shogi;
    shown[IllegalSwitch] = chess || shogi;
    shown[LongestJumpSwitch] = draughts;
    shown[BackwardJumpSwitch] = draughts;
    shown[FastKingSwitch] = draughts;
    shown[FallSwitch] = gomoku;
    for (int i = 0; i < SwitchCount; ++i)
        switches_[static_cast<size_t>(i)]->setVisible(shown[static_cast<size_t>(i)]);

    form_->setRowVisible(shuffle_, chess);
    form_->setRowVisible(lineSize_, draughts || gomoku);
    InvalidateAll(layout());
}

void TfNew::MatchPreset() {
    TGameOpt& opt = Current();
    int match = -1;
    for (int slot = 0; slot < variant_->count(); ++slot) {
        if (SameRules(opt, rules::Preset(working_.GameType, slot))) {
            match = slot;
            break;
        }
    }
    opt.Name = match < 0 ? std::string() : rules::Preset(working_.GameType, match).Name;
    const QSignalBlocker block(variant_);
    variant_->setCurrentIndex(match);
}

void TfNew::UpdateOk() {
    const TGameOpt& opt = Current();
    const bool sizesOk =
        IndexOf(opt.SquareX, MinSize, MaxSize) >= 0 && IndexOf(opt.SquareY, MinSize, MaxSize) >= 0;
    ok_->setEnabled(working_.GameType != GameKind::None && sizesOk);
}

void TfNew::GameTypeChanged(int index) {
    working_.GameType = index < 0 ? GameKind::None : static_cast<GameKind>(index + 1);
    ShowKind();
}

void TfNew::VariantChosen(int index) {
    if (index < 0) return;
    Current() = rules::Preset(working_.GameType, index);
    ShowKind();
}

void TfNew::WidthChanged(int index) {
    if (index < 0) return;
    TGameOpt& opt = Current();
    const int width = MinSize + index;
    opt.SquareX = static_cast<uint32_t>(width);
    opt.SquareY = static_cast<uint32_t>(
        rules::FitHeight(working_.GameType, width, static_cast<int>(opt.SquareY)));
    {
        const QSignalBlocker block(height_);
        height_->setCurrentIndex(IndexOf(opt.SquareY, MinSize, MaxSize));
    }
    MatchPreset();
    UpdateOk();
}

void TfNew::HeightChanged(int index) {
    if (index < 0) return;
    TGameOpt& opt = Current();
    const int height = MinSize + index;
    opt.SquareY = static_cast<uint32_t>(height);
    opt.SquareX = static_cast<uint32_t>(
        rules::FitWidth(working_.GameType, static_cast<int>(opt.SquareX), height));
    {
        const QSignalBlocker block(width_);
        width_->setCurrentIndex(IndexOf(opt.SquareX, MinSize, MaxSize));
    }
    MatchPreset();
    UpdateOk();
}

void TfNew::ShuffleEdited(const QString& text) {
    // "No suffle" is 0; otherwise the text must be a whole number of at least 0 (a negative
    // number names no start position). Anything else keeps the value there was.
    if (text == NoShuffle) {
        Current().Shuffle = 0;
    } else {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (!ok || value < 0) return;
        Current().Shuffle = value;
    }
    MatchPreset();
}

void TfNew::LineSizeChanged(int index) {
    if (index < 0) return;
    Current().LineSize = MinLine + index;
    MatchPreset();
}

void TfNew::SwitchToggled(int which, bool on) {
    SwitchOf(Current(), which) = on;
    MatchPreset();
}

void TfNew::OkClicked() {
    settings_ = working_;
    accept();
}

}  // namespace tvx::app
