#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;
class Settings;

// The teacher's choice of an outside program per kind of file ("Word", "PPT", "Media", "PDF",
// "Picture"). Saving writes "program/<kind>" of settings.ini, where Settings::programPath reads
// it; an empty field stores an empty path (no program chosen).
class ProgramSettingWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ProgramSettingWindow(Settings &settings, QWidget *parent = nullptr);

    static QStringList kinds();
    // The field of one kind (object name "program_<kind>").
    QLineEdit *pathField(const QString &kind) const;

public Q_SLOTS:
    // Writes the five paths; true when settings.ini took them (the window then closes).
    bool save();

private:
    void browse(const QString &kind);

    Settings &mSettings;
};
