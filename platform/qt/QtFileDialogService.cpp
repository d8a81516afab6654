/*
 * Answers file-dialog requests either through an installed handler or with a modal QFileDialog
 * built from the request. RunFileDialog looks at the one shared handler on each call, so
 * installing or emptying it takes effect at the next request. Nothing here locks that handler, and
 * the Qt dialog needs the user-interface thread.
 */
#include "platform/qt/QtFileDialogService.h"

#include <QFileDialog>
#include <QStringList>

namespace tcr {

namespace {
FileDialogHandler& Handler()
{
    static FileDialogHandler handler;
    return handler;
}

std::optional<QString> ShowQtDialog(const FileDialogRequest& r)
{
    QFileDialog dlg(r.owner, r.title, r.directory);
    // Qt's option is the negative of the request's flag.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !r.overwritePrompt);
    switch (r.kind) {
    case FileDialogRequest::Open:
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::ExistingFile);
        break;
    case FileDialogRequest::Save:
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        break;
    case FileDialogRequest::Folder:
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly, true);
        break;
    }
    if (!r.filter.isEmpty())
        dlg.setNameFilter(QtFilterFromPipes(r.filter));
    if (!r.defaultSuffix.isEmpty())
        dlg.setDefaultSuffix(r.defaultSuffix);
    if (!r.fileName.isEmpty())
        dlg.selectFile(r.fileName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    return dlg.selectedFiles().first();
}
} // namespace

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler)
{
    FileDialogHandler old = std::move(Handler());
    Handler() = std::move(handler);
    return old;
}

std::optional<QString> RunFileDialog(const FileDialogRequest& request)
{
    if (Handler())
        return Handler()(request);
    return ShowQtDialog(request);
}

QString QtFilterFromPipes(const QString& filter)
{
    const QStringList parts = filter.split('|');
    QStringList out;
    // Takes the parts in pairs; a last description without patterns is dropped. "B|*.b;*.c" gives
    // the parts "B" and "*.b;*.c", and so "B (*.b *.c)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return out.join(QStringLiteral(";;"));
}

} // namespace tcr
