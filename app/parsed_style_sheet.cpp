#include "app/parsed_style_sheet.h"

#include <private/qcssparser_p.h>

#include <algorithm>
#include <vector>

namespace {

// Qt sets a widget's property for every declaration whose name begins so,
// in any case.
constexpr QLatin1StringView property_prefix("qproperty-");

}  // namespace

ParsedStyleSheet::ParsedStyleSheet(const QString& sheet) {
    QCss::Parser parser(sheet);
    QCss::StyleSheet style_sheet;
    parsed_whole = parser.parse(&style_sheet);
    if (!parsed_whole) {
        // The parser notes where a rule broke, or else it stopped where it
        // could go no further; past the end counts as at the last symbol.
        const qsizetype at = std::min<qsizetype>(
            parser.errorIndex >= 0 ? parser.errorIndex : parser.index, parser.symbols.size() - 1);
        if (at >= 0) {
            const QCss::Symbol& symbol = parser.symbols.at(at);
            failed_line = 1 + static_cast<int>(symbol.text.left(symbol.start).count(u'\n'));
        }
        return;
    }

    const auto take = [this](const QList<QCss::Declaration>& declarations) {
        for (const QCss::Declaration& declaration : declarations) {
            if (declaration.d->property.startsWith(property_prefix, Qt::CaseInsensitive)) {
                assignments << declaration.d->property;
            }
            for (const QCss::Value& value : declaration.d->values) {
                if (value.type == QCss::Value::Uri) {
                    files << value.variant.toString();
                }
            }
        }
    };
    // Parsing sorts the rules into indexes by the widget class or object
    // name they select (the rest stay in styleRules); each keeps its place
    // in the sheet as its order.
    std::vector<const QCss::StyleRule*> rules;
    for (const QCss::StyleRule& rule : std::as_const(style_sheet.styleRules)) {
        rules.push_back(&rule);
    }
    for (const QCss::StyleRule& rule : std::as_const(style_sheet.nameIndex)) {
        rules.push_back(&rule);
    }
    for (const QCss::StyleRule& rule : std::as_const(style_sheet.idIndex)) {
        rules.push_back(&rule);
    }
    std::stable_sort(rules.begin(), rules.end(), [](const auto* left, const auto* right) {
        return left->order < right->order;
    });
    for (const QCss::StyleRule* rule : rules) {
        take(rule->declarations);
    }
    for (const QCss::MediaRule& media : std::as_const(style_sheet.mediaRules)) {
        for (const QCss::StyleRule& rule : media.styleRules) {
            take(rule.declarations);
        }
    }
    for (const QCss::PageRule& page : std::as_const(style_sheet.pageRules)) {
        take(page.declarations);
    }
    for (const QCss::ImportRule& import : std::as_const(style_sheet.importRules)) {
        files << import.href;
    }
    files.removeDuplicates();
    assignments.removeDuplicates();
}
