/*
 * Lets the user pick which document properties an extraction reads, and writes each choice to the
 * settings the moment a box is clicked. Eleven boxes sit at fixed places in a first area and map
 * to the keys Column1 to Column11 through keyOfBox and boxOfKey. The catalogue's other properties
 * get boxes in a grid group to their right, each keyed by its property's key. The constructor
 * builds every box and sizes the dialog before load ticks the boxes from the settings.
 */
#include "app/PropertyChooser.h"

#include "app/WindowRoutines.h"
#include "core/ErrorReport.h"
#include "core/SettingsStore.h"
#include "extract/PropertyCatalogue.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace
{
// A first-area box: its number, and its place and size in twips, which the constructor's place
// turns into pixels.
struct BoxPlace
{
    int number;
    int left, top, width, height;
};

// In tab order.
constexpr BoxPlace kBoxes[] = {
    { 1, 225, 180, 2310, 240 },
    { 2, 225, 540, 2310, 240 },
    { 3, 225, 900, 2310, 240 },
    { 4, 225, 1260, 2310, 240 },
    { 5, 225, 1620, 2310, 240 },
    { 6, 225, 1980, 1590, 240 },
    { 7, 1980, 180, 1830, 240 },
    { 8, 1980, 540, 1590, 240 },
    { 9, 1980, 900, 1590, 240 },
    { 10, 1980, 1260, 1710, 240 },
    { 12, 1980, 1620, 1710, 240 },
};

// The order in which the boxes read their keys when the window opens.
const char* const kLoadOrder[] = { "Column1", "Column2", "Column11", "Column3", "Column4",
    "Column5", "Column6", "Column7", "Column8", "Column9", "Column10" };

// A key the catalogue lacks gives an empty caption.
QString captionOfKey(const QString& key)
{
    for (const Property& property : kPropertyCatalogue) {
        if (key == QLatin1String(property.key))
            return QString::fromLatin1(property.caption);
    }
    return {};
}

// The room the screen leaves a window; unbounded without a screen.
QSize availableSize(const QWidget* widget)
{
    const QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

// Inverse of keyOfBox: the digits after "Column" pick the box, so "Column1" gives 12, "Column3"
// gives 2 and "Column11" gives 10.
int boxOfKey(const QString& key)
{
    const int column = key.mid(6).toInt();
    return column == 1 ? 12 : column - 1;
}
} // namespace

PropertyChooser::PropertyChooser(SettingsStore& settings, Prompts& prompts,
    const std::optional<QCursor>& handCursor, QWidget* parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_prompts(prompts)
    , m_handCursor(handCursor)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9);
    font.setBold(true);
    setFont(font);
    setWindowTitle(QStringLiteral("PDF Properties"));
    setWindowIcon(QIcon(QStringLiteral(":/folioscope.png")));
    // The area of the eleven boxes and the Close button; the group of further properties goes to
    // the right of it.
    m_firstSize = QSize(twipsToPixels(this, 3960), twipsToPixels(this, 2880));
    // The window's white gives way to the system's button face, as for any dialog.
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    const auto place = [this](QWidget* w, int left, int top, int width, int height) {
        w->setGeometry(twipsToPixels(this, left), twipsToPixels(this, top),
            twipsToPixels(this, width), twipsToPixels(this, height));
    };
    QWidget* previous = nullptr;
    for (const BoxPlace& b : kBoxes) {
        auto* check = new QCheckBox(captionOfKey(keyOfBox(b.number)), this);
        check->setObjectName(QStringLiteral("Check%1").arg(b.number));
        place(check, b.left, b.top, b.width, b.height);
        // setChecked does not emit clicked, so load calls boxClicked itself where a click's write
        // is wanted.
        connect(check, &QCheckBox::clicked, this, [this, n = b.number] { boxClicked(n); });
        m_boxes[b.number] = check;
        if (previous)
            setTabOrder(previous, check);
        previous = check;
    }
    m_boxes[6]->installEventFilter(this);

    PushButton11 = new QPushButton(QStringLiteral("Close"), this);
    PushButton11->setObjectName(QStringLiteral("PushButton11"));
    place(PushButton11, 120, 2340, 3720, 405);
    PushButton11->installEventFilter(this);
    connect(PushButton11, &QPushButton::clicked, this, &PropertyChooser::Pushbutton11_Click);
    installEventFilter(this);
    // Tab order runs from the last first-area box through the further boxes to Close.
    setTabOrder(addMoreProperties(previous), PushButton11);

    CentreOnScreen(this);
    // Runs last, since it reads and ticks boxes that exist only by now.
    load();
}

// The further properties of the catalogue, in its order, in a group beside the first eleven: in
// columns of six boxes, as the first area has, or of more where the columns would not fit the
// screen. The dialog takes the size that shows them all; it is not resized.
QWidget* PropertyChooser::addMoreProperties(QWidget* previous)
{
    auto* group = new QGroupBox(QStringLiteral("More properties"), this);
    group->setObjectName(QStringLiteral("MoreProperties"));
    auto* grid = new QGridLayout(group);
    std::vector<QCheckBox*> boxes;
    for (const Property& property : kPropertyCatalogue) {
        // Properties chosen by default get no box here.
        if (property.chosenByDefault())
            continue;
        const QString key = QString::fromLatin1(property.key);
        auto* check = new QCheckBox(QString::fromLatin1(property.caption), group);
        check->setObjectName(QStringLiteral("Check") + key);
        connect(check, &QCheckBox::clicked, this, [this, key, check] {
            m_settings.writeSetting(
                key, check->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        });
        boxes.push_back(check);
        m_moreBoxes[key] = check;
        setTabOrder(previous, check);
        previous = check;
    }
    m_more = group;

    const int margin = twipsToPixels(this, 120);
    const QSize screen = availableSize(this);
    const int count = int(boxes.size());
    QSize needed = m_firstSize;
    QSize groupSize;
    // Tries 6 rows, then 8, 10 and so on, until the dialog fits the screen's width or one column
    // holds every box; with 20 boxes, 6 rows give 4 columns and 8 rows give 3.
    for (int rows = 6;; rows += 2) {
        for (int i = 0; i < count; ++i)
            grid->addWidget(boxes[size_t(i)], i % rows, i / rows);
        grid->activate();
        groupSize = group->sizeHint();
        needed = QSize(m_firstSize.width() + groupSize.width() + margin,
            std::max(m_firstSize.height(), groupSize.height() + 2 * margin));
        if (needed.width() <= screen.width() || rows >= count)
            break;
    }
    // The group starts at the first area's right edge, a margin below the top, and is as tall as
    // the dialog less both margins.
    group->setGeometry(QRect(QPoint(m_firstSize.width(), margin),
        QSize(groupSize.width(), needed.height() - 2 * margin)));
    group->setVisible(count > 0);
    // Without further properties the dialog keeps its first size; otherwise its size is capped at
    // the screen's room.
    setFixedSize(count > 0 ? needed.boundedTo(screen) : m_firstSize);
    return previous;
}

// Further boxes are looked up by key first, then the eleven by the key of their number; an unknown
// key gives null.
QCheckBox* PropertyChooser::boxForKey(const QString& key) const
{
    const auto more = m_moreBoxes.find(key);
    if (more != m_moreBoxes.end())
        return more->second;
    for (const auto& [number, check] : m_boxes)
        if (keyOfBox(number) == key)
            return check;
    return nullptr;
}

// Box 12 holds Column1 and boxes 1 to 10 hold Column2 to Column11; any other number has no key.
QString PropertyChooser::keyOfBox(int number)
{
    if (number == 12)
        return QStringLiteral("Column1");
    if (number >= 1 && number <= 10)
        return QStringLiteral("Column%1").arg(number + 1);
    return {};
}

QCheckBox* PropertyChooser::box(int number) const
{
    const auto found = m_boxes.find(number);
    return found == m_boxes.end() ? nullptr : found->second;
}

// The eleven keys default to "1"; a box changes only where it differs, and only a box turning on
// writes back.
void PropertyChooser::load()
{
    for (const char* key : kLoadOrder) {
        const int number = boxOfKey(QString::fromLatin1(key));
        QCheckBox* check = box(number);
        const bool ticked = m_settings.readSetting(QString::fromLatin1(key), QStringLiteral("1"))
            == QLatin1String("1");
        if (ticked == check->isChecked())
            continue;
        check->setChecked(ticked);
        // A box that turns on while loading stores its key, as a click would.
        if (ticked)
            boxClicked(number);
    }
    for (const Property& property : kPropertyCatalogue) {
        const auto more = m_moreBoxes.find(QString::fromLatin1(property.key));
        if (more == m_moreBoxes.end())
            continue;
        // Read under the setting's own key and default, with no write back.
        const Setting setting = property.setting();
        const bool ticked = m_settings.readSetting(QString::fromLatin1(setting.key),
                                QString::number(setting.defaultValue))
            == QLatin1String("1");
        more->second->setChecked(ticked);
    }
}

void PropertyChooser::boxClicked(int number)
{
    m_settings.writeSetting(
        keyOfBox(number), box(number)->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

namespace
{
// The steps of Pushbutton11_Click (OK).
namespace Pushbutton11Step
{
// The number under which the Close step is handed to Steps.
enum : int
{
    Close = 100,
};
}
} // namespace

void PropertyChooser::Pushbutton11_Click()
{
    Steps steps(m_prompts, QStringLiteral("Form2.Pushbutton11_Click"));
    steps(Pushbutton11Step::Close, [&] { accept(); });
}

// Over Close the hand cursor shows, or the arrow when none was given; over the dialog or box 6 the
// cursor is unset. Nothing changes while the application overrides the cursor, and every event
// goes on to QDialog.
bool PropertyChooser::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)
        && QApplication::overrideCursor() == nullptr) {
        if (watched == PushButton11)
            setCursor(m_handCursor ? *m_handCursor : QCursor(Qt::ArrowCursor));
        else if (watched == this || watched == m_boxes[6])
            unsetCursor();
    }
    return QDialog::eventFilter(watched, event);
}
