// The texts of the frame's recorder tables made from a statistics fixture:
// legend rows, the band table, the overview table (water and air, weighted,
// NaN, a period over a second, a tag matching the selection) and the
// time-period table.

#include "ProjectFixture.h"

#include "core/Percentile.h"
#include "core/Settings.h"
#include "dsp/Weighting.h"
#include "recordings/ProjectExports.h"
#include "ui/project/LevelTables.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace snv;
using snv::test::TLevFileSpec;

namespace {

// Marks a missing level in the fixtures. The tests expect the band and time-period tables to print
// it as "-", and the overview table to print it as "NAN".
constexpr double tableNoLevel = std::numeric_limits<double>::quiet_NaN();

// With this weighting the band table's third column joins the unit and weighting labels, so it
// reads "dB Unweighted".
TWeighting tableLinearWeighting()
{
    TWeighting w;
    w.linear = true;
    w.unitLabel = "dB";
    w.weightingLabel = "Unweighted";
    return w;
}

// One attenuation point of gain dB at 1000 Hz. With -10, the tests expect every shown band level
// 10 dB lower. For example, band 0's overall 60 dB shows as 50, and band 3's SEL of 83 shows as
// 73.
TWeighting tableFlatWeighting(double gain)
{
    TWeighting w;
    w.unitLabel = "dB re 1 uPa";
    w.weightingLabel = "Flat";
    w.freqAttenList.add(TFreqAtten(1000, gain));
    return w;
}

// One recorder's statistics: overall Leq 99.46, percentiles 100 ... 109
// (MinLeq missing), weighted ones 20 dB lower, weighted overall level 79.46
// and exposure 129.94, Lpk 130.26, SEL 149.94, band k's overall level
// 60 + k with band 2 missing, band k's percentile p 70 + p.  (The numbers
// need not agree: the tables only show them.)
TLevelsStatistics statistics(int bands)
{
    TLevelsStatistics s;
    s.average.Leq = 99.46;
    s.average.LeqWeighted = 79.46;
    s.weightedSEL = 129.94;
    // Index p of each array is percentile p. The band and overview tables show row or column p as
    // 100 + p unweighted and 80 + p weighted.
    for (int p = 0; p < percentileCount; ++p) {
        s.percentiles[static_cast<std::size_t>(p)] = 100 + p;
        s.percentilesWeighted[static_cast<std::size_t>(p)] = 80 + p;
    }
    // Set after the loop so that it overrides the 100 + p written there. This is the one NaN
    // percentile the overview has to print.
    s.percentiles[ord(TPercentile::MinLeq)] = tableNoLevel;
    s.average.Lpk = 130.26;
    s.average.SEL = 149.94;
    s.average.Ldn = 88.88;
    s.average.duration = 100;
    // Band 2 is NaN in both the overall level and the SEL, so both of its cells must show "-"
    // rather than a number.
    for (int k = 0; k < bands; ++k) {
        s.average.spect.push_back(k == 2 ? tableNoLevel : 60 + k);
        s.average.spectSEL.push_back(k == 2 ? tableNoLevel : 80 + k);
        // Value-initialised, then every entry set to 70 + p. A band's percentile row p therefore
        // reads 70 + p in every band.
        TPercentileResult r{};
        for (int p = 0; p < percentileCount; ++p)
            r[static_cast<std::size_t>(p)] = 70 + p;
        s.bandPercentiles.push_back(r);
    }
    // Three events, so the overview's Events column reads "3" once events are enabled and "-" when
    // they are not.
    s.eventTimes = {1, 2, 3};
    return s;
}

// H1 (calibrated, 43 bands) over a minute and H2 (uncalibrated, 5 bands)
// over two hours, both of periods of dt seconds.
struct Project {
    THydrophones phones;
    explicit Project(double dt = 0.1)
    {
        TLevFileSpec h1;
        h1.id = "H1";
        h1.dt = dt;
        // Rounded to the nearest whole count. This gives 600 periods at 0.1 s, 30 at 2 s and 1 at
        // 60 s. H2's 7200 s likewise gives 72000, 3600 and 120.
        h1.periods = static_cast<int>(std::lround(60 / dt));
        // The legend shows only the file name, "H1.cal", not the folder.
        h1.calFileName = "C:\\cal\\H1.cal";
        // The last argument is the calibration level. With 170 the recorder counts as calibrated,
        // and H2's NaN makes its legend read "uncalibrated".
        test::addRecorderFile(phones, h1, 170);
        TLevFileSpec h2;
        h2.id = "H2";
        h2.dt = dt;
        h2.periods = static_cast<int>(std::lround(7200 / dt));
        // Fewer bands than H1. This tests tables whose band columns come from the recorder with
        // the most bands, and rows padded for the shorter one.
        h2.bandCount = 5;
        test::addRecorderFile(phones, h2, tableNoLevel);
    }
};

// Linear search for the first column whose header matches exactly. Returns columns.size(), one
// past the last column, when no header matches.
std::size_t column(const TTextTable& table, const std::string& header)
{
    for (std::size_t c = 0; c < table.columns.size(); ++c)
        if (table.columns[c].header == header)
            return c;
    return table.columns.size();
}

// Recorder "A": 30 periods of 0.1 s in three bands, 40 + k dB in period k
// once calibrated with 170 dB.
TLevFileSpec risingRecorderA()
{
    TLevFileSpec a;
    a.id = "A";
    a.dt = 0.1;
    a.periods = 30;
    a.bandCount = 3;
    // Level before calibration. The 170 dB calibration lifts period k to 40 + k dB, so period 0
    // reads 40 dB and period 29 reads 69 dB.
    a.leq = [](int k) { return -130.0 + k; };
    return a;
}

TOverviewInputs overviewInputs(const TWeighting& weighting, const TTagList& tags)
{
    TOverviewInputs in;
    // A selection of 90.5 s from the fixture start. The overview shows it as start 12:00:00, end
    // 12:01:30 and duration "90.5".
    in.selection = TTimeRange(test::fixtureStart(), incMilliSecond(test::fixtureStart(), 90500));
    // Only pointers are stored, so the weighting and tag list passed in must outlive every table
    // built from these inputs. Each caller keeps them as locals for that reason.
    in.weighting = &weighting;
    in.tags = &tags;
    in.medium = TMedium::Water;
    return in;
}

} // namespace

// Each slot builds its own fixtures and statistics; nothing is kept between slots.
class TestLevelTables : public QObject {
    Q_OBJECT

private slots:
    void legendRows()
    {
        Project project;
        // A 60 s period, used to check the period text with a comma separator, "60,00 secs".
        Project slow(60);
        QCOMPARE(legendRow(project.phones[0], true, '.'),
                 (std::vector<std::string>{"  X", "", "", "H1", "0.10 secs", "H1.cal", "  ?", "Export as Wav"}));
        // Turning on the peak series and the spectrogram fills the second and third marks of H2's
        // row.
        slow.phones[1].visibleLpk = true;
        slow.phones[1].activeSpectrogram = true;
        QCOMPARE(legendRow(slow.phones[1], true, ','),
                 (std::vector<std::string>{"  X", "  X", "       X", "H2", "60,00 secs", "uncalibrated", "  ?",
                                           "Export as Wav"}));
        // With the second argument false, the test expects the second column to read "N/A" instead
        // of a mark.
        QCOMPARE(legendRow(project.phones[1], false, '.')[1], std::string("N/A"));
    }

    void bandTableUnweighted()
    {
        Project project;
        const TTextTable t = bandTable({statistics(43), statistics(5)}, project.phones, tableLinearWeighting(),
                                       TMedium::Water, '.');
        // Three leading columns (Source, statistic, unit) plus one column per band of the recorder
        // with the most bands, here H1's 43.
        QCOMPARE(t.columns.size(), std::size_t(3 + 43));
        QCOMPARE(t.columns[0].header, std::string("Source"));
        QCOMPARE(t.columns[3].header, std::string("12.5 Hz"));
        QCOMPARE(t.columns[3].width, 50);
        // Eleven rows per recorder: ten percentile rows, then the SEL row at index 10. Two
        // recorders give 22 rows.
        QCOMPARE(t.rows.size(), std::size_t(22));
        const auto& rms = t.rows[0];
        QCOMPARE(rms[0], std::string("H1"));
        QCOMPARE(rms[1], percentileName(TPercentile::Leq, TMedium::Water));
        QCOMPARE(rms[2], std::string("dB Unweighted"));
        // The band's overall level over the whole selection, as the band
        // chart and the exports give it; the other rows its percentiles.
        QCOMPARE(rms[3], std::string("60"));
        QCOMPARE(rms[3 + 2], std::string("-"));
        // Row p shows band percentile p, 70 + p, from the fixture.
        QCOMPARE(t.rows[ord(TPercentile::L1)][3], std::string("73"));
        const auto& sel = t.rows[10];
        QCOMPARE(sel[1], std::string("SEL"));
        // Band 1's SEL from the fixture is 80 + 1.
        QCOMPARE(sel[3 + 1], std::string("81"));
        QCOMPARE(sel[3 + 2], std::string("-")); // no SEL in band 2
        // The recorder of five bands leaves the other band cells empty.
        const auto& h2 = t.rows[11 + ord(TPercentile::L90)];
        QCOMPARE(h2[0], std::string("H2"));
        // H2's last band, band 4, is still filled with 70 + p.
        QCOMPARE(h2[3 + 4], std::string("77"));
        // Band 5 is past H2's five bands. The cell is empty but present, so every row has as many
        // cells as there are columns.
        QCOMPARE(h2[3 + 5], std::string());
        QCOMPARE(h2.size(), t.columns.size());
    }

    // Band headers take one form, the band chart's: the nominal frequency in
    // Hz written whole, in the band table and the time-period table alike.
    void bandHeadersInHertz()
    {
        Project project;
        const TDateTime start = test::fixtureStart();
        const std::vector<TPeriodStatistics> periods{
            {TTimeRange(start, incMilliSecond(start, 30000)), {statistics(43), statistics(5)}}};
        TFormatSettings comma;
        comma.decimalSeparator = ',';
        struct Case {
            int band;
            const char* header;
        };
        // Band 0, 12.5 Hz, is the only non-whole nominal value among the cases. It takes the
        // table's decimal separator, while larger frequencies are written whole with no grouping.
        const Case cases[] = {{0, "12,5 Hz"}, {6, "50 Hz"},      {19, "1000 Hz"},   {20, "1250 Hz"},
                              {22, "2000 Hz"}, {29, "10000 Hz"}, {35, "40000 Hz"}, {42, "200000 Hz"}};
        const TTextTable bands =
            bandTable({statistics(43), statistics(5)}, project.phones, tableLinearWeighting(), TMedium::Water, ',');
        const TTextTable timePeriods =
            timePeriodTable(periods, project.phones, tableLinearWeighting(), TMedium::Water, comma);
        for (const Case& c : cases) {
            QCOMPARE(bands.columns[3 + static_cast<std::size_t>(c.band)].header, std::string(c.header));
            // The time-period table has 18 leading columns before its band columns, against the
            // band table's 3.
            QCOMPARE(timePeriods.columns[18 + static_cast<std::size_t>(c.band)].header, std::string(c.header));
        }
    }

    void bandTableWeighted()
    {
        Project project;
        const TTextTable t = bandTable({statistics(43)}, project.phones, tableFlatWeighting(-10), TMedium::Air, ',');
        // One recorder's statistics give one block of eleven rows.
        QCOMPARE(t.rows.size(), std::size_t(11));
        QCOMPARE(t.rows[0][1], percentileName(TPercentile::Leq, TMedium::Air));
        QCOMPARE(t.rows[0][2], std::string("dB re 1 uPa Flat"));
        QCOMPARE(t.rows[0][3], std::string("50"));
        QCOMPARE(t.rows[ord(TPercentile::L5)][3], std::string("64"));
        QCOMPARE(t.rows[10][3 + 3], std::string("73"));
    }

    // No recorder with more than one band: no band columns, nothing read.
    void bandTableWithoutBands()
    {
        THydrophones phones;
        TLevFileSpec spec;
        spec.id = "N1";
        spec.bandCount = 1;
        test::addRecorderFile(phones, spec, 170);
        const TTextTable t = bandTable({statistics(0)}, phones, tableLinearWeighting(), TMedium::Water, '.');
        // A one-band recorder adds no band columns, so each row keeps only its three leading
        // cells.
        QCOMPARE(t.columns.size(), std::size_t(3));
        QCOMPARE(t.rows.size(), std::size_t(11));
        QCOMPARE(t.rows[0].size(), std::size_t(3));
    }

    void overviewInWater()
    {
        Project project;
        const TWeighting weighting = tableLinearWeighting();
        const TTagList tags;
        const TTextTable t = overviewTable({statistics(43), statistics(5)}, project.phones,
                                           overviewInputs(weighting, tags));
        const std::size_t n = t.columns.size();
        // Four leading columns (tag, start, end, duration), Events, ten percentiles, Peak and SEL,
        // then three trailing columns (weighting, tag comment, warning), 20 in all.
        QCOMPARE(n, std::size_t(4 + 1 + 10 + 2 + 3));
        QCOMPARE(t.columns[4].header, std::string("Events"));
        QCOMPARE(t.columns[5].header, percentileName(TPercentile::Leq, TMedium::Water) + " dB");
        QCOMPARE(t.columns[14].header, percentileName(TPercentile::L99, TMedium::Water) + " dB");
        QCOMPARE(t.columns[15].header, std::string("Peak dB"));
        QCOMPARE(t.columns[16].header, std::string("SEL dB"));
        QCOMPARE(t.columns[n - 3].header, std::string("Weighting"));
        QCOMPARE(t.columns[n - 2].header, std::string());
        const auto& row = t.rows[0];
        QCOMPARE(row[0], std::string());
        QCOMPARE(row[1], std::string("2023/01/05 12:00:00"));
        QCOMPARE(row[2], std::string("2023/01/05 12:01:30"));
        QCOMPARE(row[3], std::string("90.5"));
        QCOMPARE(row[4], std::string("-"));
        // The statistics' 99.46 is rounded to one decimal.
        QCOMPARE(row[5], std::string("99.5")); // the overall level, as the exports give it
        // The overview shows the unweighted percentile p as 100 + p.
        QCOMPARE(row[5 + ord(TPercentile::MaxLeq)], std::string("101"));
        QCOMPARE(row[5 + ord(TPercentile::MinLeq)], std::string("NAN"));
        // 130.26 and 149.94 also show with one decimal, as "130.3" and "149.9".
        QCOMPARE(row[15], std::string("130.3"));
        QCOMPARE(row[16], std::string("149.9"));
        QCOMPARE(row[n - 3], std::string("Unweighted"));
        // At 0.1 s periods, neither recorder's row gets a warning.
        QCOMPARE(row[n - 1], std::string());
        QCOMPARE(t.rows[1][n - 1], std::string());
        // A period over a second gets the duration warning.
        Project slow(60);
        const TTextTable warned = overviewTable({statistics(43), statistics(5)}, slow.phones,
                                                overviewInputs(weighting, tags));
        QCOMPARE(warned.rows[1][n - 1], std::string(longPeriodWarning));
    }

    void overviewInAirWeightedWithEventsAndDayNight()
    {
        Project project;
        const TWeighting weighting = tableFlatWeighting(-10);
        const TTagList tags;
        TOverviewInputs in = overviewInputs(weighting, tags);
        in.medium = TMedium::Air;
        in.eventSettings.enabled = true;
        in.dayNight = true;
        in.format.decimalSeparator = ',';
        TLevelsStatistics s = statistics(2);
        // The weighted overall level and exposure of the statistics, not the
        // band levels summed again: two bands of 60 dB, -10 dB by the
        // weighting, make 53.0 dB in every period, over 100 s 73.0 dB.
        s.average.spect = {70, 70};
        // The overview must show this field, not recompute it from the bands. 10·log10(2e5) =
        // 53.01 rounds to "53". The SEL 10·log10(2e7) = 73.01 rounds to "73".
        s.average.LeqWeighted = 10 * std::log10(2e5);
        s.weightedSEL = 10 * std::log10(2e5 * 100);
        const TTextTable t = overviewTable({s}, project.phones, in);
        QCOMPARE(t.columns[5].header, percentileName(TPercentile::Leq, TMedium::Air) + " dB re 1 uPa");
        QCOMPARE(t.columns[17].header, std::string("Ldn dB re 1 uPa"));
        const auto& row = t.rows[0];
        QCOMPARE(row[3], std::string("90,5"));
        // Events are enabled, so the fixture's three event times are counted.
        QCOMPARE(row[4], std::string("3"));
        QCOMPARE(row[5], std::string("53"));
        // Under a weighting the percentile columns show the weighted percentiles, 80 + p.
        QCOMPARE(row[5 + ord(TPercentile::L1)], std::string("83"));
        // The peak column shows "N/A" under this weighting instead of the 130.26 unweighted peak.
        QCOMPARE(row[15], std::string("N/A"));
        QCOMPARE(row[16], std::string("73"));
        // Day-night adds the Ldn column at 17. The fixture's 88.88 is shown to one decimal with
        // the comma separator.
        QCOMPARE(row[17], std::string("88,9"));
        QCOMPARE(row[t.columns.size() - 3], std::string("Flat"));
    }

    void overviewShowsTheTagOfTheSelection()
    {
        Project project;
        const TWeighting weighting = tableLinearWeighting();
        TTagList tags;
        const TOverviewInputs in = overviewInputs(weighting, tags);
        TTag tag;
        // The tag spans exactly the selection, so its name fills the first column. Its comment
        // fills the second-to-last column, whose header becomes "Tag Comments".
        tag.startTime = in.selection.startTime;
        tag.endTime = in.selection.endTime;
        tag.name = "Ship";
        tag.comment = "passing";
        tags.add(tag);
        TTextTable t = overviewTable({statistics(43)}, project.phones, in);
        const std::size_t n = t.columns.size();
        QCOMPARE(t.rows[0][0], std::string("Ship"));
        QCOMPARE(t.rows[0][n - 2], std::string("passing"));
        QCOMPARE(t.columns[n - 2].header, std::string("Tag Comments"));

        TOverviewInputs shifted = in;
        // One millisecond longer, and the tag no longer matches. Both the tag cell and the comment
        // column's header go back to empty.
        shifted.selection.endTime = incMilliSecond(in.selection.endTime, 1);
        t = overviewTable({statistics(43)}, project.phones, shifted);
        QCOMPARE(t.rows[0][0], std::string());
        QCOMPARE(t.columns[n - 2].header, std::string());
    }

    // A recorder covering 8 of the 20 periods of a selection at 0.1 s: the
    // overview table and the export's "Average" line show one number, the
    // energy mean of the periods it recorded (60 dB), between its Min and
    // Max, as A's mean of 40 + k dB over its periods 5 ... 24 is.
    void overviewLevelIsTheExportedAverage()
    {
        THydrophones phones;
        const TLevFileSpec a = risingRecorderA();
        test::addRecorderFile(phones, a, 170);
        TLevFileSpec b = a;
        b.id = "B";
        // B starts 1 s after A and has 8 periods of 0.1 s, so it covers 1.0 to 1.8 s.
        b.start = incMilliSecond(a.start, 1000);
        b.periods = 8;
        b.leq = [](int) { return -110.0; }; // 60 dB
        test::addRecorderFile(phones, b, 170);
        const TWeighting weighting = tableLinearWeighting();
        const TTagList tags;
        TOverviewInputs in = overviewInputs(weighting, tags);
        // 0.5 to 2.5 s is 20 periods of 0.1 s. A covers all of them, its periods 5 to 24. B covers
        // only 8.
        in.selection = TTimeRange(incMilliSecond(a.start, 500), incMilliSecond(a.start, 2500));
        const auto stats = phones.levelsWithTimeRange(in.selection, weighting, {}, {}, nullptr, nullptr);
        const TTextTable t = overviewTable(stats, phones, in);
        QCOMPARE(t.rows.size(), std::size_t(2));
        // B is a constant 60 dB, so its mean over the periods it recorded is 60. Averaging over
        // the whole 20-period selection would give a lower level.
        QCOMPARE(t.rows[1][5], std::string("60"));
        double energy = 0;
        for (int k = 5; k < 25; ++k)
            energy += std::pow(10.0, (40 + k) / 10.0) / 20;
        QCOMPARE(t.rows[0][5], levelText(10 * std::log10(energy), '.'));
        for (std::size_t r = 0; r < 2; ++r) {
            const double rms = std::stod(t.rows[r][5]);
            // The mean has to lie between the Min and Max percentiles, read back as numbers from
            // the table text.
            QVERIFY(std::stod(t.rows[r][5 + ord(TPercentile::MinLeq)]) <= rms);
            QVERIFY(rms <= std::stod(t.rows[r][5 + ord(TPercentile::MaxLeq)]));
        }

        TExportScope scope;
        scope.selection = in.selection;
        scope.weighting = weighting;
        // The invariant format writes '.', matching the overview built with '.', so the texts can
        // be compared as strings.
        scope.format = TFormatSettings::invariant();
        const QStringList lines = QString::fromStdString(overallLevelsText(phones, stats, scope)).split("\r\n");
        QVERIFY(lines.size() >= 3);
        for (int r = 0; r < 2; ++r)
            QCOMPARE(lines[1 + r].split('\t')[3].toStdString(), t.rows[static_cast<std::size_t>(r)][5]);
    }

    // The exported "Average" line's band columns are the band table's Leq
    // row, under the linear weighting and under one that lowers every band.
    void exportedAverageBandsAreTheBandTableRow()
    {
        struct Case {
            const char* name;
            TWeighting weighting;
            char separator;
        };
        const Case cases[] = {{"linear", tableLinearWeighting(), '.'},
                              {"flat -10 point", tableFlatWeighting(-10), '.'},
                              {"flat -10 comma", tableFlatWeighting(-10.25), ','}};
        THydrophones phones;
        const TLevFileSpec a = risingRecorderA();
        test::addRecorderFile(phones, a, 170);
        const TTimeRange selection(incMilliSecond(a.start, 300), incMilliSecond(a.start, 2700));
        for (const Case& c : cases) {
            const auto stats = phones.levelsWithTimeRange(selection, c.weighting, {}, {}, nullptr, nullptr);
            const TTextTable table = bandTable(stats, phones, c.weighting, TMedium::Water, c.separator);
            TExportScope scope;
            scope.selection = selection;
            scope.weighting = c.weighting;
            scope.format.decimalSeparator = c.separator;
            const QStringList line =
                QString::fromStdString(overallLevelsText(phones, stats, scope)).split("\r\n")[1].split('\t');
            // Nine fields are expected: five before the bands, one per band of A's three, and one
            // after.
            QVERIFY2(line.size() == 5 + 3 + 1, c.name);
            for (int b = 0; b < 3; ++b)
                QVERIFY2(line[5 + b].toStdString() == table.rows[0][static_cast<std::size_t>(3 + b)],
                         (std::string(c.name) + ": band " + std::to_string(b) + " exported " +
                          line[5 + b].toStdString() + ", shown " + table.rows[0][static_cast<std::size_t>(3 + b)])
                             .c_str());
        }
    }

    void overviewWithoutSelection()
    {
        Project project;
        const TWeighting weighting = tableLinearWeighting();
        const TTagList tags;
        const TTextTable t = overviewTable({}, project.phones, overviewInputs(weighting, tags));
        // No statistics give no rows. The columns are still built, so column widths can still be
        // checked.
        QVERIFY(t.rows.empty());
        QCOMPARE(t.columns[column(t, "Events")].width, 60);
    }

    void periods()
    {
        const TDateTime start = test::fixtureStart();
        const auto p = timePeriods(start, incMilliSecond(start, 3599999), 900);
        // 3599999 ms holds three whole 900 s periods. A fourth would end at 3600000 ms, 1 ms past
        // the end, so it is dropped.
        QCOMPARE(p.size(), std::size_t(3)); // the last partial period is dropped
        QCOMPARE(p[2].startTime, incMilliSecond(start, 1800000));
        QCOMPARE(p[2].endTime, incMilliSecond(start, 2700000));
        // A zero-length range or a zero period length yields no periods.
        QVERIFY(timePeriods(start, start, 900).empty());
        QVERIFY(timePeriods(start, incMilliSecond(start, 5000), 0).empty());
    }

    // Rows go by recorder, then by period, only where the recorder's data
    // covers the whole period.
    void timePeriodRows()
    {
        // At 2 s periods H1 has 30 periods and H2 has 3600.
        Project project(2); // H1 covers one minute, H2 two hours
        const TDateTime start = test::fixtureStart();
        std::vector<TPeriodStatistics> periods;
        // 120 s in 30 s periods gives four periods, starting at 0, 30, 60 and 90 s.
        for (const TTimeRange& r : timePeriods(start, incMilliSecond(start, 120000), 30))
            periods.push_back({r, {statistics(43), statistics(5)}});
        QCOMPARE(periods.size(), std::size_t(4));
        const TTextTable t =
            timePeriodTable(periods, project.phones, tableLinearWeighting(), TMedium::Water, TFormatSettings{});
        QCOMPARE(t.columns.size(), std::size_t(18 + 43));
        // H1's minute covers only the first two periods, while H2 covers all four. That makes 6
        // rows, with H2's first at index 2.
        QCOMPARE(t.rows.size(), std::size_t(2 + 4));
        QCOMPARE(t.rows[0][0], std::string("H1"));
        QCOMPARE(t.rows[1][1], std::string("2023/01/05 12:00:30"));
        QCOMPARE(t.rows[2][0], std::string("H2"));
        QCOMPARE(t.rows[5][2], std::string("2023/01/05 12:02:00"));
        // The period's duration, 30 s.
        QCOMPARE(t.rows[0][3], std::string("30"));
        QCOMPARE(t.rows[0][14], std::string("130.3"));
        QCOMPARE(t.rows[0][18], std::string("60"));
        QCOMPARE(t.rows[0][18 + 2], std::string("-"));
        // The 2 s period exceeds one second, so H2's rows carry the long-period warning in column
        // 17, after the weighting in column 16.
        QCOMPARE(t.rows[2][17], std::string(longPeriodWarning));
        QCOMPARE(t.rows[2][16], std::string("Unweighted"));
        // H2's five bands leave band column 5 onward empty.
        QCOMPARE(t.rows[2][18 + 5], std::string());
    }
};

QTEST_MAIN(TestLevelTables)
#include "tst_leveltables.moc"
