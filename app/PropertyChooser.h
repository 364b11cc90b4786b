#pragma once

#include <QCursor>
#include <QDialog>

#include <map>
#include <optional>

class Prompts;
class QCheckBox;
class QPushButton;
class SettingsStore;

// Form2, "PDF Properties": one box per optional property. Every click stores the box's key at
// once; there is no cancel. The boxes are named Check1 to Check10 and Check12 after their place
// on screen, while their keys follow the results columns: Check12 stands for "Column1" and box N
// (1 to 10) for "Column" N + 1.
class PropertyChooser : public QDialog
{
    Q_OBJECT

public:
    PropertyChooser(SettingsStore& settings, Prompts& prompts,
        const std::optional<QCursor>& handCursor, QWidget* parent = nullptr);

    // The box with the given number (1 to 10, or 12); nullptr for any other number.
    QCheckBox* box(int number) const;
    QPushButton* PushButton11 = nullptr;

    // The settings key a box stands for.
    static QString keyOfBox(int number);

    void Pushbutton11_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void boxClicked(int number);

    SettingsStore& m_settings;
    Prompts& m_prompts;
    std::optional<QCursor> m_handCursor;
    std::map<int, QCheckBox*> m_boxes;
};
