/*
 * Checks DeviceMapping against uniform device pixel ratios and against transforms it must accept
 * or refuse. Each cell and field test builds a mapping from QTransform::fromScale and compares
 * what it gives with edges rounded from logical coordinates times the ratio. The cell cases pin
 * single rectangles. The field tests walk every cell and every device pixel to prove the cells
 * tile the field exactly and that device pixels map back. A separate table lists which transforms
 * DeviceMapping::accepts takes.
 */
#include "platform/device_mapping.h"
#include "simulation/options.h"

#include <gtest/gtest.h>

#include <QTransform>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace {

// The device rectangle of cell [i][j] (the one-pixel fill from (15 + i,
// 15 + j)) at a device pixel ratio: its edges times the ratio, rounded,
// halves away from zero.
struct CellCase {
    const char* name;
    double ratio;
    int i;
    int j;
    // Expected rectangle. For example, Middle_150 has a left edge of 339 × 1.5 = 508.5, which
    // rounds to 509, and a right edge of 340 × 1.5 = 510, so the width is 1. Its top is 340 × 1.5
    // = 510 and its bottom is 341 × 1.5 = 511.5, which rounds to 512, so the height is 2.
    QRect device;

    // Lets gtest print a failing case by its name instead of its raw bytes.
    friend void PrintTo(const CellCase& c, std::ostream* out) { *out << c.name; }
};

class CellOnTheDevice : public ::testing::TestWithParam<CellCase> {};

TEST_P(CellOnTheDevice, CoversTheDevicePixelsOfItsLogicalPixel) {
    const CellCase& c = GetParam();
    const DeviceMapping mapping(QTransform::fromScale(c.ratio, c.ratio));
    // The logical one-pixel fill of the cell, converted to QRectF so the floating-point overload
    // of map is the one tested.
    const QRect logical(Options::field_origin + c.i, Options::field_origin + c.j, 1, 1);
    EXPECT_EQ(mapping.map(QRectF(logical)), c.device);
}

// The lambda names each instantiated test after the case's name field, so a failure reads as
// Cells/CellOnTheDevice.Middle_150.
INSTANTIATE_TEST_SUITE_P(Cells, CellOnTheDevice,
                         ::testing::Values(CellCase{"First_100", 1.0, 0, 0, {15, 15, 1, 1}},
                                           CellCase{"Middle_100", 1.0, 324, 325, {339, 340, 1, 1}},
                                           CellCase{"Last_100", 1.0, 649, 649, {664, 664, 1, 1}},
                                           CellCase{"First_125", 1.25, 0, 0, {19, 19, 1, 1}},
                                           CellCase{"TwoWide_125", 1.25, 2, 3, {21, 23, 2, 1}},
                                           CellCase{"Middle_125", 1.25, 324, 325, {424, 425, 1, 1}},
                                           CellCase{"Last_125", 1.25, 649, 649, {830, 830, 1, 1}},
                                           CellCase{"First_150", 1.5, 0, 0, {23, 23, 1, 1}},
                                           CellCase{"TwoWide_150", 1.5, 1, 2, {24, 26, 2, 1}},
                                           CellCase{"Middle_150", 1.5, 324, 325, {509, 510, 1, 2}},
                                           CellCase{"Last_150", 1.5, 649, 649, {996, 996, 2, 2}},
                                           CellCase{"First_175", 1.75, 0, 0, {26, 26, 2, 2}},
                                           CellCase{"OneHigh_175", 1.75, 2, 3, {30, 32, 2, 1}},
                                           CellCase{"Middle_175", 1.75, 324, 325, {593, 595, 2, 2}},
                                           CellCase{"Last_175", 1.75, 649, 649, {1162, 1162, 2, 2}},
                                           CellCase{"First_200", 2.0, 0, 0, {30, 30, 2, 2}},
                                           CellCase{"Middle_200", 2.0, 324, 325, {678, 680, 2, 2}},
                                           CellCase{"Last_200", 2.0, 649, 649, {1328, 1328, 2, 2}},
                                           CellCase{"First_300", 3.0, 0, 0, {45, 45, 3, 3}},
                                           CellCase{
                                               "Middle_300", 3.0, 324, 325, {1017, 1020, 3, 3}},
                                           CellCase{"Last_300", 3.0, 649, 649, {1992, 1992, 3, 3}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Neighbouring cells share their edges on the device: together the cells
// cover the field's device pixels without a gap or an overlap.
class FieldOnTheDevice : public ::testing::TestWithParam<double> {};

// Every cell's run must begin exactly where the previous run ended and be at least one device
// pixel wide. Together with the final end check, this proves there is neither a gap nor an overlap
// from the field's first edge to its last.
TEST_P(FieldOnTheDevice, CellsTileItWithoutGapsOrOverlaps) {
    const double ratio = GetParam();
    const DeviceMapping mapping(QTransform::fromScale(ratio, ratio));
    // The reference edge: the logical coordinate times the ratio, with halves rounded away from
    // zero as std::round does.
    const auto edge = [ratio](int logical) {
        return static_cast<int>(std::round(logical * ratio));
    };
    // Rows start at the same device coordinate as columns because the scale is uniform.
    int column_end = edge(Options::field_origin);
    int row_end = column_end;
    for (int k = 0; k < field_size; ++k) {
        const double logical = Options::field_origin + k;
        // A run's end is exclusive. That is why its width is end − first and why the next cell's
        // first must equal it.
        const DeviceMapping::Run columns = mapping.columns(logical, 1);
        const DeviceMapping::Run rows = mapping.rows(logical, 1);
        ASSERT_EQ(columns.first, column_end) << "cell column " << k;
        ASSERT_EQ(rows.first, row_end) << "cell row " << k;
        ASSERT_GE(columns.end - columns.first, 1) << "cell column " << k;
        ASSERT_GE(rows.end - rows.first, 1) << "cell row " << k;
        column_end = columns.end;
        row_end = rows.end;
    }
    const int field_end = edge(Options::field_origin + field_size);
    EXPECT_EQ(column_end, field_end);
    EXPECT_EQ(row_end, field_end);
    // A QRect built from two corner points includes both corners, hence field_end − 1 for the last
    // device pixel.
    EXPECT_EQ(mapping.map(QRectF(Options::field_rect)),
              QRect(QPoint(edge(Options::field_origin), edge(Options::field_origin)),
                    QPoint(field_end - 1, field_end - 1)));
}

// A press on any device pixel of a cell finds that cell: on the right and
// lower half of a 2 x 2 block too, whose logical position is a half.
TEST_P(FieldOnTheDevice, EachDevicePixelLeadsBackToTheCellDrawnOnIt) {
    const double ratio = GetParam();
    const DeviceMapping mapping(QTransform::fromScale(ratio, ratio));
    const int end = static_cast<int>(std::round((Options::field_origin + field_size) * ratio));
    for (int device = 0; device < end; ++device) {
        // The anti-diagonal (device, end − 1 − device) visits every device column and every device
        // row once in a single pass, including the pixels that lie before the field's origin.
        const QPoint point = mapping.point_holding(QPoint(device, end - 1 - device));
        const QRect drawn = mapping.map(QRectF(point.x(), point.y(), 1, 1));
        ASSERT_TRUE(drawn.contains(device, end - 1 - device))
            << "device pixel " << device << " leads to point " << point.x() << "," << point.y();
    }
}

// Names such as At125Percent come from lround(1.25 × 100) = 125, which avoids a decimal point in
// the test name.
INSTANTIATE_TEST_SUITE_P(Ratios, FieldOnTheDevice,
                         ::testing::Values(1.0, 1.25, 1.5, 1.75, 2.0, 3.0), [](const auto& info) {
                             return "At" + std::to_string(std::lround(info.param * 100)) +
                                    "Percent";
                         });

// What a mapping takes: a scale and a translation, nothing the fills could
// not follow exactly, and no scale that would make a canvas's tables huge.
struct TransformCase {
    const char* name;
    QTransform transform;
    // What DeviceMapping::accepts is expected to return for the transform.
    bool accepted;

    friend void PrintTo(const TransformCase& c, std::ostream* out) { *out << c.name; }
};

class MappingAccepts : public ::testing::TestWithParam<TransformCase> {};

TEST_P(MappingAccepts, OnlyAScaleAndATranslation) {
    EXPECT_EQ(DeviceMapping::accepts(GetParam().transform), GetParam().accepted);
}

// A quiet NaN, used below once as a scale and once as an offset. Each must be refused.
const double nan = std::numeric_limits<double>::quiet_NaN();

// Projection sets the third argument, m13, so the matrix is no longer affine. FarOffset's 3e9 lies
// beyond the range of a 32-bit int, which ends near 2.147e9. Mirrored is refused for its negative
// scale even though its magnitudes are fine.
INSTANTIATE_TEST_SUITE_P(
    Transforms, MappingAccepts,
    ::testing::Values(TransformCase{"Identity", QTransform(), true},
                      TransformCase{"Translation", QTransform::fromTranslate(51, -31.5), true},
                      TransformCase{"Scale", QTransform::fromScale(1.5, 1.5), true},
                      TransformCase{"UnequalScales", QTransform::fromScale(2, 1.25), true},
                      TransformCase{"Rotation", QTransform().rotate(90), false},
                      TransformCase{"Shear", QTransform().shear(0.5, 0), false},
                      TransformCase{"Projection", QTransform(1, 0, 0.001, 0, 1, 0, 0, 0, 1), false},
                      TransformCase{"Mirrored", QTransform::fromScale(-2, 2), false},
                      TransformCase{"TooSmall", QTransform::fromScale(0.01, 0.01), false},
                      TransformCase{"TooLarge", QTransform::fromScale(100, 100), false},
                      TransformCase{"NaNScale", QTransform::fromScale(nan, 1), false},
                      TransformCase{"NaNOffset", QTransform::fromTranslate(nan, 0), false},
                      TransformCase{"FarOffset", QTransform::fromTranslate(0, 3e9), false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
