#include "app/MainWindow.h"

#include "app/ExtractionThread.h"
#include "app/PropertyChooser.h"
#include "app/ResultsTable.h"
#include "app/ResultsTableView.h"
#include "app/ResultsView.h"
#include "app/Splash.h"
#include "app/TableSink.h"
#include "app/WindowRoutines.h"
#include "app/WindowSettings.h"
#include "core/Desktop.h"
#include "core/ErrorReport.h"
#include "core/SettingsStore.h"
#include "inputs/AddFolder.h"
#include "inputs/InputList.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

namespace
{
// The window's first layout, in twips: the second list's top, the full width of a control and where
// a control of the right half starts.
constexpr int kSecondListTop = 4905;
constexpr int kFullWidth = 7800;
constexpr int kRightHalf = 4080;
constexpr int kWindowWidth = 8040;
constexpr int kWindowHeight = 8385;
// Added around the first layout: the filter's row above the results, and the least height a
// list keeps when the screen is smaller than the window's first size.
constexpr int kFilterHeight = 375;
constexpr int kLeastListHeight = 900;

// The bar between the two lists: dragging it gives one list's height to the other.
class SplitHandle : public QWidget
{
public:
    SplitHandle(QWidget* parent, std::function<double()> share,
        std::function<void(double startShare, int dy)> moved, std::function<void()> done)
        : QWidget(parent)
        , m_share(std::move(share))
        , m_moved(std::move(moved))
        , m_done(std::move(done))
    {
        setCursor(Qt::SplitVCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        m_startY = event->globalPosition().y();
        m_startShare = m_share();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (event->buttons() & Qt::LeftButton)
            m_moved(m_startShare, int(event->globalPosition().y() - m_startY));
    }
    void mouseReleaseEvent(QMouseEvent*) override { m_done(); }

private:
    std::function<double()> m_share;
    std::function<void(double, int)> m_moved;
    std::function<void()> m_done;
    double m_startY = 0;
    double m_startShare = 0;
};

QFont arialBold(double points)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}
} // namespace

MainWindow::MainWindow(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_inputList(new InputList(this))
    , m_resultsTable(new ResultsTable(this))
    , m_resultsView(new ResultsView(this))
{
    buildControls();
    connectHandlers();
}

MainWindow::~MainWindow()
{
    m_run.reset();
    m_services.settings.onTrouble({});
}

int MainWindow::twips(int value) const
{
    return twipsToPixels(this, value);
}

void MainWindow::buildControls()
{
    setFont(arialBold(9));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // The first size is the smallest that a screen allows; the window grows from there (see
    // layOut).
    setMinimumSize(twips(kWindowWidth), twips(kWindowHeight));
    resize(minimumSize());

    const auto place = [this](QWidget* w, int left, int top, int width, int height) {
        m_places.push_back({ w, QRect(left, top, width, height) });
        w->setGeometry(twips(left), twips(top), twips(width), twips(height));
    };
    const auto setUp = [this](auto* view, const QString& tip) {
        // Several rows at once (Shift, Ctrl, Ctrl+A).
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        view->header()->setStretchLastSection(false);
        // Paths of one folder differ at their end: a narrow column keeps the start and the name.
        view->setTextElideMode(Qt::ElideMiddle);
        view->setToolTip(tip);
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        view->viewport()->setMouseTracking(true);
        return view;
    };
    const auto makeList = [this, setUp](const QString& tip) {
        auto* view = new QTreeView(this);
        view->setRootIsDecorated(false);
        view->setItemsExpandable(false);
        view->setUniformRowHeights(true);
        return setUp(view, tip);
    };
    const auto makeButton = [this](const QString& caption) {
        auto* button = new QPushButton(caption, this);
        button->setFont(arialBold(11.25));
        button->setMouseTracking(true);
        button->installEventFilter(this);
        return button;
    };

    ListView1
        = makeList(QStringLiteral("Drag and drop files here. Double-click item to remove it. "
                                  "Move bar to right and out of window to reveal full names."));
    ListView1->setAcceptDrops(true);
    ListView1->viewport()->setAcceptDrops(true);
    ListView1->setDragDropMode(QAbstractItemView::DropOnly);
    place(ListView1, 120, 120, 7800, 1815);

    Frame1 = new QGroupBox(QStringLiteral("Option"), this);
    Frame1->setMouseTracking(true);
    Frame1->installEventFilter(this);
    place(Frame1, 120, 4065, 7800, 735);
    Check1 = new QCheckBox(
        QStringLiteral("Prompt for password because PDF files are password protected"), Frame1);
    place(Check1, 240, 300, 6015, 255);

    ListView2 = setUp(new ResultsTableView(this),
        QStringLiteral("Move bar to right and out of window to reveal full names."));
    place(ListView2, 120, kSecondListTop, kFullWidth, 1815);

    // The push buttons, in twips: left, top, width, height.
    const struct
    {
        QPushButton* MainWindow::*button;
        const char* caption;
        int left, top, width, height;
    } buttons[] = {
        { &MainWindow::PushButton7, "1. Add PDF File(s)", 120, 2040, 3840, 405 },
        { &MainWindow::PushButton4, "1. Add All PDF File(s) In Folder", 4080, 2040, 3840, 405 },
        { &MainWindow::PushButton8, "Clear List", 120, 2550, 3840, 405 },
        { &MainWindow::PushButton9, "Load Sample/Example Files", 4080, 2550, 3840, 405 },
        { &MainWindow::PushButton6, "2. Choose PDF Properties To Extract", 120, 3075, 7800, 405 },
        { &MainWindow::PushButton3, "3. Start Extracting", 120, 3600, 7800, 405 },
        { &MainWindow::PushButton1, "4. Save Results As Text File", 120, 6810, 3840, 405 },
        { &MainWindow::PushButton13, "4. Save Results As Excel File", 4080, 6810, 3840, 405 },
        { &MainWindow::PushButton2, "Copy Results To Clipboard", 120, 7335, 3840, 405 },
        { &MainWindow::PushButton5, "Clear Results", 4080, 7335, 3840, 405 },
    };
    for (const auto& b : buttons) {
        QPushButton* button = makeButton(QString::fromLatin1(b.caption));
        place(button, b.left, b.top, b.width, b.height);
        this->*b.button = button;
    }

    m_splitHandle = new SplitHandle(
        this, [this] { return m_inputShare; },
        [this](double startShare, int dy) { moveSplit(startShare, dy); },
        [this] {
            m_services.settings.write(WindowSettings::InputShare, QString::number(m_inputShare));
        });
    buildFilter();

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    place(ProgressBar1, 120, 7860, 7800, 405);

    m_resultsView->setSourceModel(m_resultsTable);
    ListView2->setModel(m_resultsView);
    m_resultsView->followClicks(ListView2->header());
    keepColumnWidths();
    // Fitting a column measures its first rows, not all of a large run's.
    ListView2->header()->setResizeContentsPrecision(250);
    ListView2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView2, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { resultsMenu()->popup(ListView2->viewport()->mapToGlobal(at)); });
    ListView2->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(
        ListView2->header(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
            resultsHeaderMenu()->popup(ListView2->header()->mapToGlobal(at));
        });
    // A double-click opens the row's file with the desktop's application for it.
    connect(ListView2, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        const int row = m_resultsView->mapToSource(index).row();
        if (row >= 0)
            m_services.desktop.openUrl(QUrl::fromLocalFile(resultFile(row)));
    });

    // Tab order: ListView1, PushButton7, PushButton4, PushButton6, PushButton3,
    // ListView2, PushButton1, PushButton13, (ProgressBar1, Frame1: never focused), Check1,
    // PushButton5, PushButton2, PushButton8, PushButton9.
    const QList<QWidget*> order { ListView1, PushButton7, PushButton4, PushButton6, PushButton3,
        ListView2, PushButton1, PushButton13, Check1, PushButton5, PushButton2, PushButton8,
        PushButton9 };
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    setMouseTracking(true);
    installEventFilter(this);
    describeControls();
}

// At the first size every control stands at its first place. Extra height goes to the two
// lists, most of it to the results (the share is the user's: the bar between them moves it);
// a window smaller than the first size, on a small screen, takes the height from the lists.
// Extra width goes to the lists, the option frame and the progress bar; buttons grow only up to
// half again their first width, so that a wide window does not make bars of them.
void MainWindow::layOut()
{
    if (!ListView1)
        return;
    const int extraWidth = width() - twips(kWindowWidth);
    const int extraHeight = height() - twips(kWindowHeight);
    const int filterHeight = twips(kFilterHeight);
    const bool filterShown = showsFilter();
    const int listsExtra = listsExtraHeight();
    const double share = std::clamp(m_inputShare, 0.0, 1.0);
    const int leastList = twips(kLeastListHeight);
    int firstList = int(std::lround(listsExtra * share));
    firstList = std::max(firstList, leastList - twips(1815));
    int secondList = listsExtra - firstList;
    if (twips(1815) + secondList < leastList) {
        secondList = leastList - twips(1815);
        firstList = std::max(leastList - twips(1815), listsExtra - secondList);
    }
    const int growWidth = std::max(0, extraWidth);
    const int halfWidth = std::min(twips(3840) + growWidth / 2, twips(3840) * 3 / 2);
    const int gap = twips(kRightHalf - 120 - 3840);
    for (const Place& place : m_places) {
        if (place.widget->parentWidget() != this)
            continue;
        QRect r(twips(place.twips.left()), twips(place.twips.top()), twips(place.twips.width()),
            twips(place.twips.height()));
        // Vertically: the first list grows; what lies below it moves down, the second list
        // grows too, and what lies below that moves down by both.
        if (place.widget == ListView1) {
            r.setHeight(r.height() + firstList);
        } else if (place.widget == ListView2) {
            r.translate(0, firstList + (filterShown ? filterHeight : 0));
            r.setHeight(r.height() + secondList);
        } else {
            r.translate(0, place.twips.top() > kSecondListTop ? extraHeight : firstList);
        }
        const bool button = qobject_cast<QPushButton*>(place.widget) != nullptr;
        if (!button) {
            r.setWidth(r.width() + growWidth);
        } else if (place.twips.width() < kFullWidth) {
            if (place.twips.left() >= kRightHalf)
                r.moveLeft(twips(120) + halfWidth + gap);
            r.setWidth(halfWidth);
        } else {
            r.setWidth(2 * halfWidth + gap);
        }
        place.widget->setGeometry(r);
    }
    // The filter above the results, the count of rows shown beside it.
    const int filterTop = ListView2->y() - filterHeight;
    filterField->setVisible(filterShown);
    shownCount->setVisible(filterShown);
    const int fieldWidth = std::min(twips(4800), ListView2->width() / 2);
    filterField->setGeometry(
        ListView2->x(), filterTop + twips(30), fieldWidth, filterHeight - twips(60));
    shownCount->setGeometry(ListView2->x() + fieldWidth + twips(120), filterTop,
        ListView2->width() - fieldWidth - twips(120), filterHeight);
    // The bar between the lists: the gap above the results (and their filter).
    m_splitHandle->setGeometry(0, Frame1->geometry().bottom() + 1, width(),
        (filterShown ? filterTop : ListView2->y()) - Frame1->geometry().bottom() - 1);
    // The paths' column takes the extra width too.
    if (ListView1->model())
        ListView1->header()->resizeSection(0, twips(7000) + growWidth);
}

// The bar between the lists moved by `dy` pixels from where the drag began at `startShare`.
// The filter shows when asked for, when it holds a text, or when there is room for it.
bool MainWindow::showsFilter() const
{
    return m_filterWanted || !filterField->text().isEmpty()
        || height() - twips(kWindowHeight) >= 2 * twips(kFilterHeight);
}

// The height the lists have beyond their first height (less when the window is smaller).
int MainWindow::listsExtraHeight() const
{
    return height() - twips(kWindowHeight) - (showsFilter() ? twips(kFilterHeight) : 0);
}

void MainWindow::moveSplit(double startShare, int dy)
{
    const int extra = listsExtraHeight();
    if (extra <= 0)
        return;
    m_inputShare = std::clamp(startShare + double(dy) / double(extra), 0.0, 1.0);
    layOut();
}

// The widths the user gives result columns are kept by header, across runs (whose new columns
// would take the default width) and starts.
void MainWindow::keepColumnWidths()
{
    QHeaderView* header = ListView2->header();
    connect(header, &QHeaderView::sectionResized, this, [this, header](int section, int, int size) {
        if (!m_placingColumns)
            m_columnWidths.insert(
                m_resultsView->headerData(section, Qt::Horizontal).toString(), size);
    });
    connect(m_resultsView, &QAbstractItemModel::modelAboutToBeReset, this,
        [this] { m_placingColumns = true; });
    connect(m_resultsView, &QAbstractItemModel::modelReset, this, [this, header] {
        for (int section = 0; section < header->count(); ++section) {
            const QString name = m_resultsView->headerData(section, Qt::Horizontal).toString();
            if (m_columnWidths.contains(name))
                header->resizeSection(section, m_columnWidths.value(name));
        }
        applyHiddenColumns();
        m_placingColumns = false;
    });
}

void MainWindow::saveWindowState()
{
    SettingsStore& settings = m_services.settings;
    settings.write(WindowSettings::Geometry, QString::fromLatin1(saveGeometry().toBase64()));
    QStringList widths;
    for (auto width = m_columnWidths.cbegin(); width != m_columnWidths.cend(); ++width)
        widths.append(QStringLiteral("%1=%2").arg(width.key()).arg(width.value()));
    settings.write(WindowSettings::ColumnWidths, widths.join(QLatin1Char('|')));
    settings.write(WindowSettings::InputShare, QString::number(m_inputShare));
    settings.write(WindowSettings::HiddenColumns,
        QStringList(m_hiddenColumns.begin(), m_hiddenColumns.end()).join(QLatin1Char('|')));
}

void MainWindow::restoreWindowState()
{
    const SettingsStore& settings = m_services.settings;
    m_inputShare = std::clamp(
        settings.read(WindowSettings::InputShare).value_or(WindowSettings::InputShare.defaultValue),
        0.0, 1.0);
    for (const QString& name : settings.readText(WindowSettings::HiddenColumns)
                                   .split(QLatin1Char('|'), Qt::SkipEmptyParts))
        m_hiddenColumns.insert(name);
    const QString geometry = settings.readText(WindowSettings::Geometry);
    if (!geometry.isEmpty())
        restoreGeometry(QByteArray::fromBase64(geometry.toLatin1()));
    for (const QString& entry : settings.readText(WindowSettings::ColumnWidths)
                                    .split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        bool number = false;
        const int width = entry.section(QLatin1Char('='), -1).toInt(&number);
        if (number && width > 0)
            m_columnWidths.insert(entry.section(QLatin1Char('='), 0, -2), width);
    }
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void MainWindow::connectHandlers()
{
    connect(PushButton1, &QPushButton::clicked, this, &MainWindow::PushButton1_Click);
    connect(PushButton2, &QPushButton::clicked, this, &MainWindow::PushButton2_Click);
    connect(PushButton3, &QPushButton::clicked, this, &MainWindow::PushButton3_Click);
    connect(PushButton4, &QPushButton::clicked, this, &MainWindow::PushButton4_Click);
    connect(PushButton5, &QPushButton::clicked, this, &MainWindow::PushButton5_Click);
    connect(PushButton6, &QPushButton::clicked, this, &MainWindow::PushButton6_Click);
    connect(PushButton7, &QPushButton::clicked, this, &MainWindow::PushButton7_Click);
    connect(PushButton8, &QPushButton::clicked, this, &MainWindow::PushButton8_Click);
    connect(PushButton9, &QPushButton::clicked, this, &MainWindow::PushButton9_Click);
    connect(PushButton13, &QPushButton::clicked, this, &MainWindow::PushButton13_Click);
    connect(Check1, &QCheckBox::clicked, this, &MainWindow::Check1_Click);
    connect(ListView1, &QTreeView::doubleClicked, this, &MainWindow::ListView1_DblClick);
    buildShortcuts();
}

// The window's first size is its smallest, unless the screen is smaller (a large scale on a small
// screen): then the screen's free area is, and the lists give up the difference.
void MainWindow::fitScreen()
{
    const QSize first(twips(kWindowWidth), twips(kWindowHeight));
    QSize least = first;
    if (const QScreen* shown = screen()) {
        const QSize room = shown->availableGeometry().size();
        // Where it does not fit, it leaves room for the frame around it too.
        if (room.width() < first.width() || room.height() < first.height())
            least = first.boundedTo((room - QSize(16, 48)).expandedTo(QSize(240, 240)));
    }
    setMinimumSize(least);
    if (size() == first && least != first)
        resize(least);
}

void MainWindow::startUp()
{
    // Settings that cannot be read or kept are said once, in a plain notice: at start when the
    // file cannot be read, else at the first change that cannot be kept. The window goes on
    // with the defaults.
    m_services.settings.onTrouble(
        [&prompts = m_services.prompts](const QString& message) { prompts.notify(message); });
    ApplySkin(this, m_services.programFolder);
    fitScreen();
    CentreOnScreen(this);
    // Where and how large the user left it last time, and the widths given to result columns.
    restoreWindowState();
    setWindowTitle(QStringLiteral("Folioscope"));
    setWindowIcon(QIcon(QStringLiteral(":/folioscope.png")));
    m_handCursor
        = loadCursorFile(joinFolderAndName(m_services.programFolder, QStringLiteral("HAND-M.CUR")));
    HomePageChance(m_services.random, m_services.desktop);
    Splash splash(m_services.settings, m_services.programFolder);
    splash.SplashShow();
    ListView1->setModel(m_inputList);
    layOut();
    const std::optional<double> stored = m_services.settings.read(WindowSettings::PasswordPrompt);
    const bool ticked = stored.value_or(0) == 1;
    if (ticked != Check1->isChecked()) {
        Check1->setChecked(ticked);
        Check1_Click();
    }
}

void MainWindow::Check1_Click()
{
    m_services.settings.write(WindowSettings::PasswordPrompt, Check1->isChecked());
}

namespace
{
// The steps of PushButton6_Click (Choose Properties).
namespace PushButton6Step
{
enum : int
{
    ShowChooser = 100,
};
}
} // namespace

void MainWindow::PushButton6_Click()
{
    Steps steps(m_services.prompts, QStringLiteral("Form1.PushButton6_Click"));
    steps(PushButton6Step::ShowChooser, [&] {
        PropertyChooser chooser(m_services.settings, m_services.prompts, m_handCursor);
        chooser.exec();
    });
}

void MainWindow::setKind(PointerKind kind)
{
    m_pointerKind = kind;
    switch (kind) {
    case PointerKind::Busy:
        setCursor(Qt::WaitCursor);
        break;
    case PointerKind::Hand:
        setCursor(m_handCursor ? *m_handCursor : QCursor(Qt::ArrowCursor));
        break;
    case PointerKind::Default:
        unsetCursor();
        break;
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (!ListView1 || !ListView2)
        return QWidget::eventFilter(watched, event);
    if (type == QEvent::Enter || type == QEvent::MouseMove) {
        if (m_pointerKind != PointerKind::Busy) {
            const bool overButton = qobject_cast<QPushButton*>(watched) != nullptr;
            const PointerKind wanted = overButton ? PointerKind::Hand : PointerKind::Default;
            if (wanted != m_pointerKind)
                setKind(wanted);
        }
        return false;
    }
    if (watched == ListView1 && type == QEvent::KeyPress) {
        ListView1_KeyDown(static_cast<QKeyEvent*>(event));
        return false;
    }
    if (watched == ListView2 && type == QEvent::KeyPress) {
        ListView2_KeyDown(static_cast<QKeyEvent*>(event));
        return false;
    }
    if (watched == ListView1->viewport()) {
        if (type == QEvent::DragEnter || type == QEvent::DragMove) {
            ListView1_DragOver(static_cast<QDragMoveEvent*>(event));
            return true;
        }
        if (type == QEvent::Drop) {
            ListView1_Drop(static_cast<QDropEvent*>(event));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
