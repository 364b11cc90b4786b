#pragma once

#include <QCursor>
#include <QDialog>
#include <QString>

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
//
// The first eleven boxes and Close stand at their first places. Beside them, "More properties"
// holds a box for every further property of the catalogue, in catalogue order, named "Check" and
// its key ("CheckColumn12"). The dialog opens at the size that shows every box, within the
// screen, and is not resized.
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

    // The box of the property with this settings key, one of the eleven or a further one;
    // nullptr for no property's key.
    QCheckBox* boxForKey(const QString& key) const;
    // The group of the further properties.
    QWidget* moreProperties() const { return m_more; }

    void Pushbutton11_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void boxClicked(int number);
    // Adds the further properties' boxes after `previous` in the tab order; returns the last.
    QWidget* addMoreProperties(QWidget* previous);

    SettingsStore& m_settings;
    Prompts& m_prompts;
    std::optional<QCursor> m_handCursor;
    std::map<int, QCheckBox*> m_boxes;
    QWidget* m_more = nullptr;
    std::map<QString, QCheckBox*> m_moreBoxes; // by settings key
    QSize m_firstSize;
};
