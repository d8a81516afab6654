/*
 * Runs file dialogs through one replaceable handler: a request goes to the installed handler if
 * there is one, and otherwise to a modal Qt file dialog. Only the Qt path translates the
 * pipe-separated filter, so a handler sees the request just as the caller filled it in. The
 * handler is process-wide and has no lock, so swaps and dialog runs must not overlap across
 * threads.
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
    // Qt's option is the negative one, so the flag goes in inverted.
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
    // The moved-from slot is unspecified until the next line assigns it.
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
    // Descriptions and patterns go in pairs; a last part without a partner is dropped, so an empty
    // filter gives an empty result.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        // "*.*" means every file; here a name need not have a dot.
        QStringList each = patterns.split(' ', Qt::SkipEmptyParts);
        for (QString& p : each)
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        // A description that names its patterns already is not given them
        // twice ("Textfiles (*.txt)" stays as it is).
        QString text = parts[i];
        // Uses the patterns from before "*.*" became "*", so "All (*.*)|*.*" loses its " (*.*)"
        // and comes out as "All (*)".
        const QString named = QStringLiteral(" (%1)").arg(patterns);
        if (text.endsWith(named))
            text.chop(named.size());
        out << QStringLiteral("%1 (%2)").arg(text, each.join(' '));
    }
    return out.join(QStringLiteral(";;"));
}

} // namespace tcr
