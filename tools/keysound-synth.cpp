// Synthesises Wendle's typewriter key sounds by a small physical model, so that no recording has
// to be borrowed: a key is a short contact pulse exciting a few damped metal resonances of the
// type bar and frame, a low thump of the body, and the escapement's tick a little later; a heavy
// key (Return, Space, the erase keys) thumps harder, a carriage return adds the ratchet and the
// carriage's thud, and a key coming up is a softer, duller click. A few early reflections give a
// small room. Every sample draws its own frequencies, decays and levels from a fixed seed, so no
// two sound alike and every run writes the same files.
//
//   wendle-keysound-synth OUTPUT_FOLDER
//
// writes rapworth-classic.caf and rapworth-soft.caf (48 kHz mono, each sample starting exactly at
// the frame range the sampler cuts it from, silence between) and the 36 per-stroke WAV files,
// then prints the measured peak, onset and spectral centroid of each.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int rate = 48000;
constexpr double pi = 3.14159265358979323846;

using Samples = std::vector<double>;

struct Range {
    long start;
    long length;
};

// The frame ranges the sampler cuts from the recordings (RapworthSampleTable).
const std::vector<Range> classicDown {{1920, 4837}, {8677, 3810}, {14407, 3408}, {19735, 3253}, {24908, 4099},
    {30927, 3525}, {36372, 5162}, {43454, 3670}};
const std::vector<Range> classicHeavy {{49044, 5280}, {56244, 3451}, {61615, 3732}};
const std::vector<Range> classicUp {
    {67267, 3360}, {72547, 3360}, {77827, 3360}, {83107, 3360}, {88387, 3360}, {93667, 3360}};
const std::vector<Range> softDown {
    {1920, 4032}, {7872, 3072}, {12864, 3984}, {18768, 5184}, {25872, 3360}, {31152, 2880}, {35952, 2928}};
const std::vector<Range> softHeavy {{40800, 3120}, {45840, 4992}};

// The character of a machine: where its metal rings, how long, how hard the body answers.
struct Machine {
    std::vector<double> modes; // resonance frequencies, Hz
    std::vector<double> modeLevels; // relative level of each
    double decayMs[2]; // range of mode decay times
    double pulseMs; // contact pulse width: longer is duller
    double bodyHz[2]; // range of the body's thump
    double bodyLevel; // thump level of an ordinary key
    double heavyBody; // thump level of a heavy key
    double tickLevel; // escapement tick
    double lowPassHz; // 0: none
    double peakDb; // peak of the loudest samples
    double spread; // relative variation of frequencies
};

const Machine classic {{1200, 1900, 2700, 3600, 5000, 6800}, {0.7, 1.0, 0.9, 0.6, 0.35, 0.2}, {6, 30}, 0.25,
    {150, 240}, 0.45, 1.2, 0.35, 0, -3, 0.06};
const Machine soft {{560, 850, 1200, 1650, 2200}, {0.8, 1.0, 0.85, 0.55, 0.3}, {10, 40}, 1.1, {110, 180}, 0.9,
    1.3, 0.25, 1000, -6, 0.06};
const Machine crisp {{2100, 3200, 4500, 6100, 7800}, {0.5, 0.8, 1.0, 0.9, 0.6}, {4, 18}, 0.15, {180, 250},
    0.25, 0.9, 0.4, 0, -3, 0.05};
const Machine portable {{1700, 2800, 3900, 5400, 7300}, {0.7, 1.0, 0.9, 0.6, 0.4}, {5, 20}, 0.25, {190, 250},
    0.25, 0.7, 0.45, 0, -4, 0.08};
const Machine office {{1150, 1900, 2700, 3900, 5600}, {0.8, 1.0, 0.9, 0.6, 0.35}, {10, 40}, 0.35, {100, 160},
    0.75, 1.8, 0.3, 0, -3, 0.05};
const Machine electric {
    {1900, 3100, 4400, 6200}, {0.7, 1.0, 0.8, 0.5}, {3, 9}, 0.12, {200, 250}, 0.3, 0.8, 0.0, 0, -4, 0.03};

class Synth {
public:
    explicit Synth(unsigned seed)
        : m_random(seed)
    {
    }

    double uniform(double low, double high)
    {
        return std::uniform_real_distribution<double>(low, high)(m_random);
    }

    enum class Stroke { down, heavy, up, space, carriage, erase };

    // One stroke of `machine`, `length` frames long, its first frame the strike.
    Samples stroke(const Machine &m, Stroke kind, long length, bool bell = false)
    {
        Samples out(std::size_t(length), 0.0);
        const bool up = kind == Stroke::up;
        const bool heavy = kind == Stroke::heavy || kind == Stroke::space || kind == Stroke::carriage
            || kind == Stroke::erase;
        const double level = up ? 0.45 : 1.0;
        strike(
            out, 0, m, level, up ? 0.55 : 1.0, heavy ? m.heavyBody : (up ? 0.3 * m.bodyLevel : m.bodyLevel));
        if (!up && m.tickLevel > 0) // the escapement lets the carriage move on
            click(out, long(uniform(15, 30) * rate / 1000), m.tickLevel * uniform(0.8, 1.2), 3200, 6200);
        if (kind == Stroke::carriage) {
            // The ratchet runs as the carriage returns, faster as it gathers speed, then it thuds home.
            double t = uniform(45, 60);
            const int teeth = int(uniform(9, 13));
            for (int i = 0; i < teeth && t < double(length) * 1000 / rate - 120; ++i) {
                click(out, long(t * rate / 1000), 0.22 * uniform(0.7, 1.2), 2500, 5200);
                t += uniform(11, 17) * (1.0 - 0.03 * i);
            }
            const long thud = long((t + uniform(20, 35)) * rate / 1000);
            body(out, thud, uniform(80, 120), 1.6 * m.heavyBody, uniform(40, 70));
            click(out, thud, 0.5, 1800, 3600);
            if (bell) // the margin bell of an office machine, a little before the thud
                ring(out, std::max(0L, thud - long(0.09 * rate)), 0.55);
        }
        if (m.lowPassHz > 0 || up)
            lowPass(out, up ? std::min(m.lowPassHz > 0 ? m.lowPassHz : 1e9, 2200.0) : m.lowPassHz);
        room(out);
        fadeOut(out);
        // The contact itself: the first frame carries the strike, whatever the modes' phases.
        double peak = 0;
        for (double x : out)
            peak = std::max(peak, std::abs(x));
        const double sign = out[0] < 0 ? -1 : 1, tau = m.pulseMs / 2000 * rate;
        for (std::size_t i = 0; i < out.size() && i < 200; ++i)
            out[i] += sign * 0.06 * peak * std::exp(-double(i) / tau);
        return out;
    }

private:
    // The type bar meets the platen: a short pulse with a little noise, ringing the modes.
    void strike(Samples &out, long at, const Machine &m, double level, double brightness, double bodyLevel)
    {
        const double pulse = m.pulseMs * uniform(0.85, 1.15) / 1000;
        for (std::size_t k = 0; k < m.modes.size(); ++k) {
            const double f = m.modes[k] * (1 + m.spread * uniform(-1, 1)) * (brightness < 1 ? 0.8 : 1.0);
            // A longer pulse excites high modes less: what makes a soft key dull.
            const double excitation = std::abs(std::sin(pi * f * pulse) / (pi * f * pulse + 1e-9));
            const double amplitude = level * m.modeLevels[k] * excitation * uniform(0.7, 1.3)
                * (k * 2 >= m.modes.size() ? brightness : 1.0);
            const double decay = uniform(m.decayMs[0], m.decayMs[1]) / 1000 * (f > 4000 ? 0.6 : 1.0);
            const double phase = uniform(0, 2 * pi);
            for (std::size_t i = std::size_t(at); i < out.size(); ++i) {
                const double t = double(i - std::size_t(at)) / rate;
                const double e = std::exp(-t / decay);
                if (e < 1e-5)
                    break;
                out[i] += amplitude * e * std::sin(2 * pi * f * t + phase);
            }
        }
        const double noiseDecay = pulse * 1.5;
        std::normal_distribution<double> noise(0, 1);
        double smooth = 0;
        const double alpha = std::exp(-2 * pi * std::min(12000.0, 0.5 / pulse) / rate);
        for (std::size_t i = std::size_t(at); i < out.size(); ++i) {
            const double t = double(i - std::size_t(at)) / rate;
            const double e = std::exp(-t / noiseDecay);
            if (e < 1e-5)
                break;
            smooth = alpha * smooth + (1 - alpha) * noise(m_random);
            out[i] += 0.3 * level * e * smooth;
        }
        body(out, at, uniform(m.bodyHz[0], m.bodyHz[1]), bodyLevel * uniform(0.85, 1.15), uniform(20, 45));
    }

    // The frame and desk answer with a low, quickly damped thump.
    void body(Samples &out, long at, double hz, double level, double decayMs)
    {
        for (std::size_t i = std::size_t(at); i < out.size(); ++i) {
            const double t = double(i - std::size_t(at)) / rate;
            const double e = std::exp(-t / (decayMs / 1000));
            if (e < 1e-5)
                break;
            out[i] += level * e * (1 - std::exp(-t / 0.0015)) * std::sin(2 * pi * hz * t);
        }
    }

    // A small metal click: a noise grain and two short modes.
    void click(Samples &out, long at, double level, double lowHz, double highHz)
    {
        for (int k = 0; k < 2; ++k) {
            const double f = uniform(lowHz, highHz);
            const double decay = uniform(2.5, 6) / 1000;
            const double phase = uniform(0, 2 * pi);
            for (std::size_t i = std::size_t(at); i < out.size(); ++i) {
                const double t = double(i - std::size_t(at)) / rate;
                const double e = std::exp(-t / decay);
                if (e < 1e-5)
                    break;
                out[i] += level * 0.6 * e * std::sin(2 * pi * f * t + phase);
            }
        }
        std::normal_distribution<double> noise(0, 1);
        for (std::size_t i = std::size_t(at); i < out.size() && i < std::size_t(at) + 24; ++i)
            out[i] += level * 0.5 * std::exp(-double(i - std::size_t(at)) / 6) * noise(m_random);
    }

    // The margin bell: a struck bell's inharmonic partials, ringing long.
    void ring(Samples &out, long at, double level)
    {
        const double f = uniform(1850, 1950);
        const double partials[][2] = {{1.0, 1.0}, {2.32, 0.45}, {4.25, 0.25}, {6.63, 0.12}};
        for (const auto &p : partials) {
            for (std::size_t i = std::size_t(at); i < out.size(); ++i) {
                const double t = double(i - std::size_t(at)) / rate;
                out[i] += level * p[1] * std::exp(-t / (0.35 / p[0])) * std::sin(2 * pi * f * p[0] * t);
            }
        }
    }

    static void lowPass(Samples &out, double hz)
    {
        // Three one-pole stages; the first frame passes whole so that the strike stays at its frame.
        const double a = std::exp(-2 * pi * hz / rate);
        double y1 = out.empty() ? 0 : out[0], y2 = y1, y3 = y1;
        for (std::size_t i = 1; i < out.size(); ++i) {
            y1 = a * y1 + (1 - a) * out[i];
            y2 = a * y2 + (1 - a) * y1;
            y3 = a * y3 + (1 - a) * y2;
            out[i] = y3;
        }
    }

    // A small room: a few early reflections off desk and walls, each a little duller.
    void room(Samples &out)
    {
        const Samples dry = out;
        const double delaysMs[] = {2.9, 5.3, 8.7, 13.1, 19.4};
        const double gains[] = {0.22, 0.16, 0.11, 0.08, 0.05};
        for (int r = 0; r < 5; ++r) {
            const std::size_t d = std::size_t((delaysMs[r] * uniform(0.95, 1.05)) * rate / 1000);
            double smooth = 0;
            for (std::size_t i = d; i < out.size(); ++i) {
                smooth = 0.6 * smooth + 0.4 * dry[i - d];
                out[i] += gains[r] * smooth;
            }
        }
    }

    // The last 15% fades to exact silence, so the sample ends where its range ends.
    static void fadeOut(Samples &out)
    {
        const std::size_t n = out.size() * 15 / 100;
        for (std::size_t k = 0; k < n; ++k)
            out[out.size() - 1 - k] *= 0.5 - 0.5 * std::cos(pi * double(k) / double(n));
    }

    std::mt19937 m_random;
};

void normalise(Samples &samples, double peakDb, double variationDb, Synth &synth)
{
    double peak = 0;
    for (double x : samples)
        peak = std::max(peak, std::abs(x));
    if (peak <= 0)
        return;
    const double target = std::pow(10.0, (peakDb - synth.uniform(0, variationDb)) / 20);
    for (double &x : samples)
        x *= target / peak;
}

bool write(const std::string &path, const Samples &frames, int format)
{
    SF_INFO info {};
    info.samplerate = rate;
    info.channels = 1;
    info.format = format | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "keysound-synth: cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const sf_count_t written = sf_writef_double(file, frames.data(), sf_count_t(frames.size()));
    sf_close(file);
    return written == sf_count_t(frames.size());
}

// Magnitude-weighted mean frequency of a sample, the brightness a listener hears.
double centroid(const double *x, std::size_t n)
{
    std::size_t size = 1;
    while (size < n)
        size <<= 1;
    std::vector<std::complex<double>> a(size);
    for (std::size_t i = 0; i < n; ++i)
        a[i] = x[i];
    for (std::size_t i = 1, j = 0; i < size; ++i) {
        std::size_t bit = size >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= size; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * pi / double(len));
        for (std::size_t i = 0; i < size; i += len) {
            std::complex<double> wk = 1;
            for (std::size_t k = 0; k < len / 2; ++k, wk *= w) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
    double weighted = 0, total = 0;
    for (std::size_t k = 1; k < size / 2; ++k) {
        const double magnitude = std::abs(a[k]);
        weighted += magnitude * double(k) * rate / double(size);
        total += magnitude;
    }
    return total > 0 ? weighted / total : 0;
}

struct Report {
    double peakDb = -200;
    double centroidSum = 0;
    int centroidCount = 0;
};

void measure(Report &report, const double *x, std::size_t n, bool addCentroid)
{
    double peak = 0;
    for (std::size_t i = 0; i < n; ++i)
        peak = std::max(peak, std::abs(x[i]));
    report.peakDb = std::max(report.peakDb, 20 * std::log10(std::max(peak, 1e-10)));
    if (addCentroid) {
        report.centroidSum += centroid(x, n);
        ++report.centroidCount;
    }
}

// One recording: every range filled with its own stroke, silence elsewhere.
bool recording(const std::string &folder, const char *name, const Machine &machine, unsigned seed,
    const std::vector<std::pair<Synth::Stroke, const std::vector<Range> *>> &kinds)
{
    Synth synth(seed);
    long end = 0;
    for (const auto &kind : kinds)
        for (const Range &r : *kind.second)
            end = std::max(end, r.start + r.length);
    Samples frames(std::size_t(end + 1920), 0.0);
    Report down;
    for (const auto &kind : kinds) {
        for (const Range &r : *kind.second) {
            Samples s = synth.stroke(machine, kind.first, r.length);
            normalise(s, kind.first == Synth::Stroke::up ? machine.peakDb - 5 : machine.peakDb, 1.5, synth);
            std::copy(s.begin(), s.end(), frames.begin() + r.start);
            if (kind.first == Synth::Stroke::down)
                measure(down, s.data(), s.size(), true);
            else
                measure(down, s.data(), s.size(), false);
        }
    }
    const std::string path = folder + "/" + name;
    std::printf("%s frames=%zu peak_dbfs=%.2f down_centroid_hz=%.0f\n", name, frames.size(), down.peakDb,
        down.centroidSum / std::max(1, down.centroidCount));
    return write(path, frames, SF_FORMAT_CAF);
}

// The six files of a set for the per-stroke player.
bool strokeFiles(
    const std::string &folder, const std::string &prefix, const Machine &machine, unsigned seed, bool bell)
{
    Synth synth(seed);
    struct File {
        const char *name;
        Synth::Stroke stroke;
        double ms;
    };
    const File files[] = {{"key-1", Synth::Stroke::down, 110}, {"key-2", Synth::Stroke::down, 110},
        {"key-3", Synth::Stroke::down, 110}, {"space", Synth::Stroke::space, 140},
        {"return", Synth::Stroke::carriage, bell ? 900.0 : 420.0}, {"erase", Synth::Stroke::erase, 130}};
    bool ok = true;
    for (const File &f : files) {
        const double ms = &machine == &electric ? f.ms * 0.7 : f.ms;
        Samples s = synth.stroke(machine, f.stroke, long(ms * rate / 1000), bell);
        normalise(s, machine.peakDb, 1.0, synth);
        Report report;
        measure(report, s.data(), s.size(), true);
        const std::string name = prefix + f.name + ".wav";
        std::printf("%s frames=%zu peak_dbfs=%.2f centroid_hz=%.0f\n", name.c_str(), s.size(), report.peakDb,
            report.centroidSum);
        ok = write(folder + "/" + name, s, SF_FORMAT_WAV) && ok;
    }
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: wendle-keysound-synth OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    using S = Synth::Stroke;
    bool ok = recording(folder, "rapworth-classic.caf", classic, 1901,
        {{S::down, &classicDown}, {S::heavy, &classicHeavy}, {S::up, &classicUp}});
    ok = recording(folder, "rapworth-soft.caf", soft, 1902, {{S::down, &softDown}, {S::heavy, &softHeavy}})
        && ok;
    ok = strokeFiles(folder, "", classic, 2001, false) && ok;
    ok = strokeFiles(folder, "soft-", soft, 2002, false) && ok;
    ok = strokeFiles(folder, "crisp-", crisp, 2003, false) && ok;
    ok = strokeFiles(folder, "portable-", portable, 2004, false) && ok;
    ok = strokeFiles(folder, "office-", office, 2005, true) && ok;
    ok = strokeFiles(folder, "electric-", electric, 2006, false) && ok;
    return ok ? 0 : 1;
}
