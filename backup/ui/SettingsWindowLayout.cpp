// The settings window's controls: names, kinds, captions, ranges and pixel
// positions, and the wiring of their events to the handlers.

#include <algorithm>

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "CheckListBox.h"
#include "SettingsWindow.h"
#include "StringGrid.h"
#include "WindowStyle.h"

namespace velko {
namespace {

// Sets the object name and geometry and returns the same pointer with its own type, so a control
// can be created, named, placed and stored in a typed member in one expression.
template <typename Widget>
Widget* Named(Widget* widget, const char* name, const QRect& geometry) {
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

// A label as wide as its text.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int left, int top,
                  const QFont& font) {
    // The font is set before adjustSize, so the width fits the text as drawn in that font; a later
    // font change would leave the label sized for the old one.
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(font);
    label->move(left, top);
    label->adjustSize();
    return label;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int left, int top) {
    return MakeLabel(parent, name, text, left, top, parent->font());
}

// A flat button with a picture that never takes the keyboard focus.
QToolButton* MakeSpeedButton(QWidget* parent, const char* name, const QString& text,
                             QStyle::StandardPixmap picture, int left, int top) {
    // Every speed button gets the same 57 by 22 box; CreateTopStrip sets them in columns 56 pixels
    // apart at tops 0 and 21.
    auto* button = Named(new QToolButton(parent), name, QRect(left, top, 57, 22));
    button->setText(text);
    button->setIcon(parent->style()->standardIcon(picture));
    button->setIconSize(QSize(16, 16));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(ProportionalFont(13));
    return button;
}

// A spin edit changed by its arrows only.
QSpinBox* MakeSpinEdit(QWidget* parent, const char* name, const QRect& geometry, int minimum, int maximum,
                       int value) {
    auto* spin = Named(new QSpinBox(parent), name, geometry);
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    // The spin box's own line edit: read-only, it leaves the value to the step arrows and keys,
    // which stay within setRange.
    auto* text = spin->findChild<QLineEdit*>();
    text->setReadOnly(true);
    text->setMaxLength(2);
    return spin;
}

// A group box whose frame starts half a line down, so that a check box laid
// on its top edge reads as its title. An empty title would put the frame at
// the very top.
QGroupBox* MakeUntitledBox(QWidget* parent, const char* name, const QRect& geometry) {
    return Named(new QGroupBox(QStringLiteral(" "), parent), name, geometry);
}

// A check box standing on a group box's top edge covers the frame line behind it.
QCheckBox* MakeTitleCheckBox(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    // Siblings are stacked in creation order, so a title box made after its group box, as ChkTime2
    // and ChkCatchUp are, lies over that box's frame.
    auto* box = Named(new QCheckBox(text, parent), name, geometry);
    box->setAutoFillBackground(true);
    return box;
}

// Of two radio buttons the Tab key stops at the checked one only; the arrow
// keys still move between them.
void TabToCheckedOnly(QRadioButton* first, QRadioButton* second) {
    // The checked button gets StrongFocus and so a Tab stop; the other gets ClickFocus, which a
    // click still reaches.
    const auto update = [first, second] {
        for (QRadioButton* radio : {first, second})
            radio->setFocusPolicy(radio->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    };
    // Only the first button's toggled is watched: in an exclusive pair a switch toggles both, so
    // the first always reports it.
    QObject::connect(first, &QRadioButton::toggled, first, update);
    // Applies the policy to the current state once, so a caller checks the starting button before
    // this call, as CreateSheetArc does.
    update();
}

}  // namespace

// Runs before ConnectHandlers in the constructor, so every control member is set before any signal
// is connected, and the default checks made here reach no handler.
void TForm2::CreateControls() {
    CreateTopStrip();

    Page = Named(new QTabWidget(this), "Page", QRect(0, 48, 411, 271));
    // Made without a parent; addTab below hands each sheet to the tab widget, which then owns it.
    SheetTime = new QWidget;
    SheetPath = new QWidget;
    SheetArc = new QWidget;
    SheetExclude = new QWidget;
    SheetLOG = new QWidget;
    SheetTime->setObjectName(QStringLiteral("SheetTime"));
    SheetPath->setObjectName(QStringLiteral("SheetPath"));
    SheetArc->setObjectName(QStringLiteral("SheetArc"));
    SheetExclude->setObjectName(QStringLiteral("SheetExclude"));
    SheetLOG->setObjectName(QStringLiteral("SheetLOG"));
    Page->addTab(SheetTime, QStringLiteral("日時"));
    Page->addTab(SheetPath, QStringLiteral("場所"));
    Page->addTab(SheetArc, QStringLiteral("保存"));
    Page->addTab(SheetExclude, QStringLiteral("除外"));
    Page->addTab(SheetLOG, QStringLiteral("LOG"));
    CreateSheetTime(SheetTime);
    CreateSheetPath(SheetPath);
    CreateSheetArc(SheetArc);
    CreateSheetExclude(SheetExclude);
    CreateSheetLog(SheetLOG);
    Page->setCurrentWidget(SheetLOG);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(1000);
    // The first tick comes a second after this start; FormCreate calls TimerTimer itself so the
    // clock is filled at once.
    Timer->start();
}

void TForm2::CreateTopStrip() {
    // Made before the two labels so that they are stacked over the sunken frame.
    auto* bevel = Named(new QFrame(this), "Bevel1", QRect(8, 8, 225, 33));
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    MakeLabel(this, "Label1", QStringLiteral("TIME"), 16, 12, ProportionalFont(21, true));
    LblTime = MakeLabel(this, "LblTime", QString(), 72, 12, ProportionalFont(21, true));

    BtnSet = MakeSpeedButton(this, "BtnSet", QStringLiteral("保存"), QStyle::SP_DialogSaveButton, 240, 0);
    BtnExec = MakeSpeedButton(this, "BtnExec", QStringLiteral("実行"), QStyle::SP_MediaPlay, 240, 21);
    BtnHelp = MakeSpeedButton(this, "BtnHelp", QStringLiteral("ﾍﾙﾌﾟ"), QStyle::SP_DialogHelpButton, 296, 0);
    BtnVer =
        MakeSpeedButton(this, "BtnVer", QStringLiteral("VER"), QStyle::SP_MessageBoxInformation, 296, 21);
    SpeedButton1 =
        MakeSpeedButton(this, "SpeedButton1", QStringLiteral("終了"), QStyle::SP_DialogCloseButton, 352, 0);
    SpeedButton2 =
        MakeSpeedButton(this, "SpeedButton2", QStringLiteral("最小"), QStyle::SP_TitleBarMinButton, 352, 21);
}

void TForm2::CreateSheetTime(QWidget* sheet) {
    auto* boxWeek = Named(new QGroupBox(QStringLiteral("起動日"), sheet), "BoxWeek", QRect(8, 8, 209, 145));
    ListWeek =
        Named(new CheckListBox({QStringLiteral("月曜日"), QStringLiteral("火曜日"), QStringLiteral("水曜日"),
                                QStringLiteral("木曜日"), QStringLiteral("金曜日"), QStringLiteral("土曜日"),
                                QStringLiteral("日曜日")},
                               16, boxWeek),
              "ListWeek", QRect(24, 24, 73, 113));
    // Seven equal entries, one beside each weekday row of ListWeek; the two lists are matched by
    // index, day 0 to 6, in ShowSettings and GatherSettings.
    ListDel = Named(new CheckListBox(QStringList(7, QStringLiteral("削除対象")), 16, boxWeek), "ListDel",
                    QRect(104, 24, 89, 113));

    auto* boxTime = MakeUntitledBox(sheet, "BoxTime", QRect(224, 8, 169, 145));
    ChkTime1 = MakeTitleCheckBox(boxTime, "ChkTime1", QStringLiteral("指定時間"), QRect(16, 0, 89, 17));
    // Fixed times are the default mode only until ShowSettings sets both mode boxes from the
    // loaded settings.
    ChkTime1->setChecked(true);
    // The 10 matches the ten time rows that ShowSettings and GatherSettings fill and read.
    GridTime = Named(new StringGrid(10, 110, 24, boxTime), "GridTime", QRect(8, 24, 137, 113));
    GridTime->setRowHeight(1, 22);
    GridTime->setFont(FixedPitchFont(16, true));

    auto* boxTime2 = MakeUntitledBox(sheet, "BoxTime2", QRect(8, 160, 385, 73));
    // Placed on the sheet, not in the box, on the box's top edge (both at top 160); made after
    // boxTime2, it covers the frame line.
    ChkTime2 = MakeTitleCheckBox(sheet, "ChkTime2", QStringLiteral("定期時間"), QRect(24, 160, 89, 17));
    // Hours 0 to 23 and minutes 0 to 59 give the first start; the span's range of 1 to 12 hours
    // keeps it from being 0.
    SpinSatH = MakeSpinEdit(boxTime2, "SpinSatH", QRect(16, 40, 49, 26), 0, 23, 0);
    MakeLabel(boxTime2, "Label5", QStringLiteral("時"), 24, 20);
    SpinSatM = MakeSpinEdit(boxTime2, "SpinSatM", QRect(80, 39, 49, 26), 0, 59, 0);
    MakeLabel(boxTime2, "Label6", QStringLiteral("分"), 88, 20);
    MakeLabel(boxTime2, "Label9", QStringLiteral("から"), 136, 44);
    SpinSpan = MakeSpinEdit(boxTime2, "SpinSpan", QRect(176, 39, 49, 26), 1, 12, 1);
    MakeLabel(boxTime2, "Label7", QStringLiteral("時"), 184, 20);
    MakeLabel(boxTime2, "Label10", QStringLiteral("時間毎に起動する"), 232, 44);
    // Both kinds of times are caught up: the switch stands apart from the
    // periodic title, at the right end of the same edge.
    ChkCatchUp = MakeTitleCheckBox(sheet, "ChkCatchUp", QStringLiteral("逃した分を起動時に実行"),
                                   QRect(184, 160, 201, 17));
    ChkCatchUp->setChecked(true);

    // Each call puts the second widget right after the first, so the chain gives the sheet's Tab
    // order from ListWeek to ChkCatchUp.
    setTabOrder(ListWeek, ListDel);
    setTabOrder(ListDel, GridTime);
    setTabOrder(GridTime, ChkTime1);
    setTabOrder(ChkTime1, SpinSatH);
    setTabOrder(SpinSatH, SpinSatM);
    setTabOrder(SpinSatM, SpinSpan);
    setTabOrder(SpinSpan, ChkTime2);
    setTabOrder(ChkTime2, ChkCatchUp);
}

void TForm2::CreateSheetPath(QWidget* sheet) {
    MakeLabel(sheet, "Label2", QStringLiteral("Backup先Path"), 8, 6);
    EditTo = Named(new QLineEdit(sheet), "EditTo", QRect(8, 24, 385, 20));
    EditTo->setFont(ProportionalFont(12));
    MakeLabel(sheet, "Label3", QStringLiteral("Backup元Path"), 8, 54);
    EditFrom = Named(new StringGrid(10, 350, 20, sheet), "EditFrom", QRect(8, 72, 385, 153));
    EditFrom->setFont(ProportionalFont(12));

    // Only this pair is ordered: the source grid comes before the destination line, against their
    // order on the sheet.
    setTabOrder(EditFrom, EditTo);
}

void TForm2::CreateSheetArc(QWidget* sheet) {
    // Archives and copies that share unchanged files exclude each other, so
    // both boxes sit in one group. Its second row fits the fixed-size page
    // because the groups end just below their last row and stand closer; they
    // span the page with even margins so that the sharing box's text fits.
    auto* groupBox1 = Named(new QGroupBox(QStringLiteral("圧縮"), sheet), "GroupBox1", QRect(8, 8, 391, 73));
    ChkLha =
        Named(new QCheckBox(QStringLiteral("Lha圧縮を行う"), groupBox1), "ChkLha", QRect(16, 24, 129, 17));
    // MakeLabel has already sized it, so its geometry below spans the text in the current font.
    const QLabel* label4 = MakeLabel(groupBox1, "Label4", QStringLiteral("UnLha32.dll ："), 152, 24);
    // The stand-in font sets Latin text wider than the layout's own font did:
    // the version moves right rather than cover the label's colon.
    LblLhaVer =
        MakeLabel(groupBox1, "LblLhaVer", QString(), std::max(248, label4->geometry().right() + 4), 24);
    ChkLink = Named(new QCheckBox(QStringLiteral("変更のないファイルは前回のバックアップと共有する"), groupBox1),
                    "ChkLink", QRect(16, 48, 370, 17));
    // Checked by default while ChkLha is not, so the box starts enabled; ChkLhaClick greys it only
    // once ChkLha toggles.
    ChkLink->setChecked(true);

    auto* groupBox2 = Named(new QGroupBox(QStringLiteral("削除"), sheet), "GroupBox2", QRect(8, 84, 391, 73));
    ChkDel = Named(new QCheckBox(QStringLiteral("期限が来たら削除対象データを削除する"), groupBox2), "ChkDel",
                   QRect(16, 24, 321, 17));
    RdoDelD = Named(new QRadioButton(QStringLiteral("日 指定"), groupBox2), "RdoDelD", QRect(16, 48, 89, 17));
    RdoDelD->setChecked(true);
    RdoDelM =
        Named(new QRadioButton(QStringLiteral("月 指定"), groupBox2), "RdoDelM", QRect(104, 48, 89, 17));
    // 14 and 30 are the days kept before settings are loaded; ShowSettings replaces them.
    SpinDel = MakeSpinEdit(groupBox2, "SpinDel", QRect(208, 44, 49, 26), kMinKeep, kMaxKeep, 14);
    LblDel = MakeLabel(groupBox2, "LblDel", QStringLiteral("日保持"), 264, 48);

    auto* groupBox3 =
        Named(new QGroupBox(QStringLiteral("強制削除"), sheet), "GroupBox3", QRect(8, 165, 391, 73));
    ChkKill = Named(new QCheckBox(QStringLiteral("期限が来たら強制的に削除する"), groupBox3), "ChkKill",
                    QRect(16, 24, 297, 17));
    RdoKillD =
        Named(new QRadioButton(QStringLiteral("日 指定"), groupBox3), "RdoKillD", QRect(16, 48, 89, 17));
    RdoKillD->setChecked(true);
    RdoKillM =
        Named(new QRadioButton(QStringLiteral("月 指定"), groupBox3), "RdoKillM", QRect(104, 48, 89, 17));
    SpinKill = MakeSpinEdit(groupBox3, "SpinKill", QRect(208, 44, 49, 26), kMinKeep, kMaxKeep, 30);
    LblKill = MakeLabel(groupBox3, "LblKill", QStringLiteral("日保持"), 264, 48);

    // Called after the day buttons were checked above, so the Tab stop starts on the day option.
    TabToCheckedOnly(RdoDelD, RdoDelM);
    TabToCheckedOnly(RdoKillD, RdoKillM);
    setTabOrder(ChkLha, ChkLink);
    setTabOrder(ChkLink, ChkDel);
    setTabOrder(ChkDel, SpinDel);
    setTabOrder(SpinDel, RdoDelD);
    setTabOrder(RdoDelD, RdoDelM);
    setTabOrder(RdoDelM, ChkKill);
    setTabOrder(ChkKill, SpinKill);
    setTabOrder(SpinKill, RdoKillD);
    setTabOrder(RdoKillD, RdoKillM);
}

void TForm2::CreateSheetExclude(QWidget* sheet) {
    MakeLabel(sheet, "Label11", QStringLiteral("除外パターン"), 8, 6);
    // Twenty rows, the count that ShowSettings and GatherSettings walk for the exclusions and that
    // DropFiles fills up to.
    GridExclude = Named(new StringGrid(20, 350, 20, sheet), "GridExclude", QRect(8, 24, 385, 173));
    GridExclude->setFont(ProportionalFont(12));
    MakeLabel(sheet, "Label12",
              QStringLiteral("例: *.o  cache/  build/*.o  /home/*/.cache/  (末尾の / はフォルダだけ)"), 8, 204,
              ProportionalFont(12));
}

void TForm2::CreateSheetLog(QWidget* sheet) {
    // Read-only, it changes only through ShowLog's setPlainText and the lines it appends.
    MemoLog = new QPlainTextEdit(sheet);
    MemoLog->setObjectName(QStringLiteral("MemoLog"));
    MemoLog->setReadOnly(true);
    MemoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A zero-margin layout makes the log fill the whole sheet and follow its size.
    auto* fill = new QVBoxLayout(sheet);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(MemoLog);
}

void TForm2::ConnectHandlers() {
    connect(Timer, &QTimer::timeout, this, &TForm2::TimerTimer);

    connect(BtnSet, &QToolButton::clicked, this, &TForm2::BtnSetClick);
    // The lambda passes the button as sender, which is never null, so a click is never taken for
    // the unattended run.
    connect(BtnExec, &QToolButton::clicked, this, [this] { BtnExecClick(BtnExec); });
    connect(BtnHelp, &QToolButton::clicked, this, &TForm2::BtnHelpClick);
    connect(BtnVer, &QToolButton::clicked, this, &TForm2::BtnVerClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm2::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm2::SpeedButton2Click);

    // The lists and grids report only the user's edits; the other controls
    // report every change of their value, the program's included.
    for (CheckListBox* list : {ListWeek, ListDel})
        connect(list, &CheckListBox::ClickCheck, this, &TForm2::ListWeekClickCheck);
    for (StringGrid* grid : {GridTime, EditFrom, GridExclude})
        connect(grid, &StringGrid::CellEdited, this, &TForm2::GridTimeSetEditText);
    // valueChanged and textChanged also fire for values set by the program, so ShowSettings
    // loading them and a drop onto the destination both mark the settings changed.
    for (QSpinBox* spin : {SpinSatH, SpinSatM, SpinSpan, SpinDel, SpinKill})
        connect(spin, &QSpinBox::valueChanged, this, &TForm2::ListWeekClickCheck);
    connect(EditTo, &QLineEdit::textChanged, this, &TForm2::ListWeekClickCheck);
    for (QCheckBox* box : {ChkCatchUp, ChkLha, ChkLink, ChkDel, ChkKill})
        connect(box, &QCheckBox::toggled, this, &TForm2::ListWeekClickCheck);
    // ChkLha has two receivers: the change flag above and ChkLhaClick, which greys ChkLink while
    // archiving is on.
    connect(ChkLha, &QCheckBox::toggled, this, &TForm2::ChkLhaClick);

    // The mode boxes mark the settings changed in their own handlers, which also keep the two
    // opposite, so they stay out of the loop above.
    connect(ChkTime1, &QCheckBox::toggled, this, &TForm2::ChkTime1Click);
    connect(ChkTime2, &QCheckBox::toggled, this, &TForm2::ChkTime2Click);
    for (QRadioButton* radio : {RdoDelD, RdoDelM})
        connect(radio, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked) RdoDelDClick();
        });
    for (QRadioButton* radio : {RdoKillD, RdoKillM})
        connect(radio, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked) RdoKillDClick();
        });
}

}  // namespace velko
