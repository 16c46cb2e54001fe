#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>

class QLineEdit;
class QSlider;
class QSpinBox;

namespace tvx::app {

// The time input: a time in milliseconds shown as hours, minutes, seconds and milliseconds, each
// with a track bar, an up-down control and its letter ("H", "M", "S", "D"), a field to type the
// whole time in, and the buttons "Min", "Cur" (the value on entry), "Def", "Max", "&OK" and
// "&Cancel". The track bars' ranges shrink to the limits and every value is held to
// minimum..maximum.
//
// Without an apply callback the dialog is used modally (exec) and Value() is the answer after
// "&OK". With one it stays on top without blocking and "&Apply" hands the value to it.
class TfTimeInput : public QDialog {
    Q_OBJECT

  public:
    TfTimeInput(const QString& caption, int32_t value, int32_t minimum, int32_t maximum,
                int32_t defaultValue, std::function<void(int32_t)> apply = {},
                QWidget* parent = nullptr);

    int32_t Value() const { return value_; }
    // Sets the value (held to the limits) and shows it in every control.
    void SetValue(int64_t value);

  private:
    void ShowValue();
    // The value the parts' up-down controls say.
    void TakeParts();

    int32_t value_ = 0;
    int32_t entry_ = 0;
    int32_t minimum_ = 0;
    int32_t maximum_ = 0;
    int32_t default_ = 0;
    bool showing_ = false;
    std::array<QSlider*, 4> sliders_{};
    std::array<QSpinBox*, 4> spins_{};
    QLineEdit* text_ = nullptr;
};

}  // namespace tvx::app
