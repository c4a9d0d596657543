#include "courseware/programsettingwindow.h"

#include "foundation/autotimeoutmessagebox.h"
#include "foundation/modalquestion.h"
#include "foundation/settings.h"

#include <QDebug>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString programKindLabel(const QString &kind)
{
    if (kind == QLatin1String("Word"))
        return QStringLiteral("Word 文档");
    if (kind == QLatin1String("PPT"))
        return QStringLiteral("PPT 演示文稿");
    if (kind == QLatin1String("Media"))
        return QStringLiteral("音频和视频");
    if (kind == QLatin1String("PDF"))
        return QStringLiteral("PDF 文档");
    return QStringLiteral("图片");
}

} // namespace

ProgramSettingWindow::ProgramSettingWindow(Settings &settings, QWidget *parent)
    : QDialog(parent), mSettings(settings)
{
    setWindowTitle(QStringLiteral("外部程序设置"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto *grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;
    for (const QString &kind : kinds()) {
        grid->addWidget(new QLabel(programKindLabel(kind), this), row, 0);
        auto *field = new QLineEdit(mSettings.programPath(kind), this);
        field->setObjectName(QStringLiteral("program_") + kind);
        field->setPlaceholderText(QStringLiteral("未设置"));
        field->setMinimumWidth(360);
        grid->addWidget(field, row, 1);
        auto *choose = new QPushButton(QStringLiteral("选择..."), this);
        connect(choose, &QPushButton::clicked, this, [this, kind] { browse(kind); });
        grid->addWidget(choose, row, 2);
        ++row;
    }

    auto *saveButton = new QPushButton(QStringLiteral("保存"), this);
    saveButton->setObjectName(QStringLiteral("save"));
    saveButton->setDefault(true);
    auto *cancelButton = new QPushButton(QStringLiteral("取消"), this);
    connect(saveButton, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("选择打开各类文件的程序："), this));
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

QStringList ProgramSettingWindow::kinds()
{
    return {QStringLiteral("Word"), QStringLiteral("PPT"), QStringLiteral("Media"), QStringLiteral("PDF"),
            QStringLiteral("Picture")};
}

QLineEdit *ProgramSettingWindow::pathField(const QString &kind) const
{
    return findChild<QLineEdit *>(QStringLiteral("program_") + kind);
}

bool ProgramSettingWindow::save()
{
    QMap<QString, QString> paths;
    for (const QString &kind : kinds()) {
        const QString path = pathField(kind)->text().trimmed();
        paths.insert(kind, path);
        qInfo().noquote() << QStringLiteral("program/") + kind + QStringLiteral(" = ") + path;
    }
    if (!mSettings.setProgramPaths(paths)) {
        AutoTimeoutMessageBox::warning(this, QStringLiteral("提示"), QStringLiteral("程序设置保存失败"));
        return false;
    }
    return true;
}

void ProgramSettingWindow::browse(const QString &kind)
{
    QLineEdit *field = pathField(kind);
    // The window may go while the chooser is open (a logout closes the windows).
    QPointer<QLineEdit> target(field);
    QPointer<QFileDialog> dialog = new QFileDialog(this, QStringLiteral("选择程序"), field->text());
    dialog->setFileMode(QFileDialog::ExistingFile);
    if (ModalQuestion::exec(dialog, {this}) != QDialog::Accepted || !dialog || !target)
        return;
    const QStringList files = dialog->selectedFiles();
    if (!files.isEmpty() && !files.first().isEmpty())
        target->setText(files.first());
}
