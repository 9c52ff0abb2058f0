#pragma once

#include <QString>
#include <QStringList>

// A style sheet as Qt itself reads it: through Qt's own CSS parser, the one
// that parses the application's style sheet for the widgets. So what it finds
// is exactly what Qt will act on, quirks included: `url( "a.png" )` names the
// file `a.png"`, `URL(a.png)` names none, and a sheet that fails here is one
// Qt drops.
class ParsedStyleSheet {
public:
    explicit ParsedStyleSheet(const QString& sheet);

    // False when Qt refuses the sheet.
    bool parsed() const { return parsed_whole; }
    // The line, from 1, where the parser gave up; 0 when it does not tell.
    int error_line() const { return failed_line; }

    // Every name given in url(), as Qt will open it (a relative one against
    // the working directory), each once, in the order of the sheet.
    const QStringList& named_files() const { return files; }
    // Every property assignment (qproperty-...), which sets a property of
    // the widgets it matches instead of their look.
    const QStringList& property_assignments() const { return assignments; }

private:
    bool parsed_whole = false;
    int failed_line = 0;
    QStringList files;
    QStringList assignments;
};
