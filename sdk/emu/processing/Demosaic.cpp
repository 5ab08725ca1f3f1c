// Bayer demosaicing. Every algorithm is a set of per-site formulas over a small window;
// the row loops handle pairs of sites whose colours are known at compile time, so no
// pixel tests its colour. Borders use the same formulas on mirrored coordinates.
//
// Site kinds: 0 red, 1 green in a red row, 2 green in a blue row, 3 blue.
// Two-pass algorithms first estimate green everywhere (a plane of the mosaic's type),
// then red and blue from colour differences against that green.
#include "Demosaic.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace Corvantis
{
    namespace emu
    {
        namespace proc
        {
            namespace
            {
                // Mirrors an index without repeating the edge sample, with period 2(n-1). For n =
                // 5, -1 maps to 1, -2 to 2 and 5 to 3. The n == 1 case avoids taking a remainder
                // by zero.
                inline size_t Reflect(ptrdiff_t i, size_t n)
                {
                    if (n == 1)
                        return 0;
                    ptrdiff_t period = 2 * static_cast<ptrdiff_t>(n - 1);
                    i %= period;
                    if (i < 0)
                        i += period;
                    if (i >= static_cast<ptrdiff_t>(n))
                        i = period - i;
                    return static_cast<size_t>(i);
                }

                // Window accessors: m(dy, dx) mosaic values, g(dy, dx) the green estimate.
                // Rows are indexed from -M to M around the output row.
                template <class T, int M> struct Direct
                {
                    // r and gr each hold 2M+1 row pointers with the output row at index M. No
                    // bounds check is done here, so callers must keep x+dx inside the row.
                    const T *const *r;
                    const T *const *gr;
                    ptrdiff_t x;
                    int m(int dy, int dx) const { return r[M + dy][x + dx]; }
                    int g(int dy, int dx) const { return gr[M + dy][x + dx]; }
                };

                // Only columns need reflecting here, because Rows has already mirrored the row
                // pointers vertically.
                template <class T, int M> struct Mirrored
                {
                    const T *const *r;
                    const T *const *gr;
                    ptrdiff_t x;
                    size_t w;
                    int m(int dy, int dx) const { return r[M + dy][Reflect(x + dx, w)]; }
                    int g(int dy, int dx) const { return gr[M + dy][Reflect(x + dx, w)]; }
                };

                // Rounds halves up: Avg2(3, 4) is 4, and Avg4 adds 2 before dividing by four.
                inline int Avg2(int a, int b) { return (a + b + 1) >> 1; }
                inline int Avg4(int a, int b, int c, int d) { return (a + b + c + d + 2) >> 2; }
                inline int Diff(int a, int b) { return a > b ? a - b : b - a; }

                // ------------------------------------------------------------ one pass
                struct None
                {
                    static constexpr int M = 1;
                    static constexpr bool kTwoPass = false;
                    template <int K, class A> static void Px(const A &a, int, int &R, int &G, int &B)
                    {
                        // Keeps only the site's own colour and writes 0 to the other two channels.
                        int c = a.m(0, 0);
                        R = K == 0 ? c : 0;
                        G = K == 1 || K == 2 ? c : 0;
                        B = K == 3 ? c : 0;
                    }
                };

                struct Nearest
                {
                    static constexpr int M = 1;
                    static constexpr bool kTwoPass = false;
                    template <int K, class A> static void Px(const A &a, int, int &R, int &G, int &B)
                    {
                        // Every offset lands on the named colour in any Bayer layout. A red site
                        // has green beside it horizontally and blue on the diagonal, and green and
                        // blue sites mirror this.
                        if constexpr (K == 0)
                        {
                            R = a.m(0, 0), G = a.m(0, 1), B = a.m(1, 1);
                        }
                        else if constexpr (K == 1)
                        {
                            R = a.m(0, -1), G = a.m(0, 0), B = a.m(1, 0);
                        }
                        else if constexpr (K == 2)
                        {
                            R = a.m(-1, 0), G = a.m(0, 0), B = a.m(0, 1);
                        }
                        else
                        {
                            R = a.m(-1, -1), G = a.m(0, -1), B = a.m(0, 0);
                        }
                    }
                };

                // Two nearest samples of each missing colour, along one axis.
                struct NearestAvg
                {
                    static constexpr int M = 1;
                    static constexpr bool kTwoPass = false;
                    template <int K, class A> static void Px(const A &a, int, int &R, int &G, int &B)
                    {
                        // Red and blue sites take green from the horizontal pair only and the
                        // other colour from the NW/SE diagonal. Green sites take red horizontally
                        // in a red row (K 1) and vertically in a blue row.
                        int c = a.m(0, 0);
                        int h = Avg2(a.m(0, -1), a.m(0, 1)), v = Avg2(a.m(-1, 0), a.m(1, 0));
                        if constexpr (K == 0 || K == 3)
                        {
                            int d = Avg2(a.m(-1, -1), a.m(1, 1));
                            R = K == 0 ? c : d;
                            B = K == 0 ? d : c;
                            G = h;
                        }
                        else
                        {
                            G = c;
                            R = K == 1 ? h : v;
                            B = K == 1 ? v : h;
                        }
                    }
                };

                struct Bilinear
                {
                    static constexpr int M = 1;
                    static constexpr bool kTwoPass = false;
                    template <int K, class A> static void Px(const A &a, int, int &R, int &G, int &B)
                    {
                        int c = a.m(0, 0);
                        if constexpr (K == 0 || K == 3)
                        {
                            // At red and blue sites, green is the mean of the four axis neighbours
                            // and the other colour is the mean of the four diagonals.
                            int cross = Avg4(a.m(-1, 0), a.m(1, 0), a.m(0, -1), a.m(0, 1));
                            int diag = Avg4(a.m(-1, -1), a.m(-1, 1), a.m(1, -1), a.m(1, 1));
                            G = cross;
                            R = K == 0 ? c : diag;
                            B = K == 0 ? diag : c;
                        }
                        else
                        {
                            int h = Avg2(a.m(0, -1), a.m(0, 1)), v = Avg2(a.m(-1, 0), a.m(1, 0));
                            G = c;
                            R = K == 1 ? h : v;
                            B = K == 1 ? v : h;
                        }
                    }
                };

                // Gradient-corrected linear interpolation over 5x5 windows.
                struct HQLinear
                {
                    // The weights in each formula sum to 16, so a flat area keeps its value: with
                    // all samples 100, g = (800 + 1600 - 800 + 8) >> 4 = 100. Their negative terms
                    // can push results outside [0, maxv], which is why RunOnePass clamps only this
                    // algorithm.
                    static constexpr int M = 2;
                    static constexpr bool kTwoPass = false;
                    template <int K, class A> static void Px(const A &a, int, int &R, int &G, int &B)
                    {
                        int c = a.m(0, 0);
                        int N = a.m(-1, 0), S = a.m(1, 0), W = a.m(0, -1), E = a.m(0, 1);
                        int NN = a.m(-2, 0), SS = a.m(2, 0), WW = a.m(0, -2), EE = a.m(0, 2);
                        if constexpr (K == 0 || K == 3)
                        {
                            int diag = a.m(-1, -1) + a.m(-1, 1) + a.m(1, -1) + a.m(1, 1);
                            int far = NN + SS + WW + EE;
                            int g = (8 * c + 4 * (N + S + W + E) - 2 * far + 8) >> 4;
                            int o = (12 * c + 4 * diag - 3 * far + 8) >> 4;
                            G = g;
                            R = K == 0 ? c : o;
                            B = K == 0 ? o : c;
                        }
                        else
                        {
                            int diag = a.m(-1, -1) + a.m(-1, 1) + a.m(1, -1) + a.m(1, 1);
                            int h = (10 * c + 8 * (W + E) - 2 * diag - 2 * (WW + EE) + (NN + SS) + 8) >> 4;
                            int v = (10 * c + 8 * (N + S) - 2 * diag - 2 * (NN + SS) + (WW + EE) + 8) >> 4;
                            G = c;
                            R = K == 1 ? h : v;
                            B = K == 1 ? v : h;
                        }
                    }
                };

                // ------------------------------------------------------------ two pass
                // Second pass shared by the colour-difference algorithms: at green sites the
                // two neighbours of each colour, at red and blue sites the four diagonals,
                // weighted by Weights::Diag.
                template <class Weights> struct ColourDiff
                {
                    template <int K, class A> static void Px(const A &a, int, int &R, int &G, int &B)
                    {
                        // Needs the green estimate from the first pass through a.g.
                        int c = a.m(0, 0);
                        int g = a.g(0, 0);
                        if constexpr (K == 1 || K == 2)
                        {
                            // Red and blue at green sites are the local green plus the mean colour
                            // difference of the two neighbours on one axis. For example, g = 100
                            // with differences 10 and 5 gives 100 + (15 >> 1) = 107.
                            int h = g + (((a.m(0, -1) - a.g(0, -1)) + (a.m(0, 1) - a.g(0, 1))) >> 1);
                            int v = g + (((a.m(-1, 0) - a.g(-1, 0)) + (a.m(1, 0) - a.g(1, 0))) >> 1);
                            G = c;
                            R = K == 1 ? h : v;
                            B = K == 1 ? v : h;
                        }
                        else
                        {
                            // At red and blue sites, the missing colour is the estimated green
                            // plus a diagonal colour difference chosen by Weights.
                            int o = g + Weights::Diag(a);
                            G = g;
                            R = K == 0 ? c : o;
                            B = K == 0 ? o : c;
                        }
                    }
                };

                struct EqualDiag
                {
                    template <class A> static int Diag(const A &a)
                    {
                        int s = (a.m(-1, -1) - a.g(-1, -1)) + (a.m(-1, 1) - a.g(-1, 1)) + (a.m(1, -1) - a.g(1, -1)) +
                                (a.m(1, 1) - a.g(1, 1));
                        // Rounds the mean of the four differences half away from zero, the same
                        // for both signs: s = 6 gives 2, and s = -6 gives -2.
                        return s >= 0 ? (s + 2) >> 2 : -((-s + 2) >> 2);
                    }
                };

                // Pick the diagonal along which green changes least.
                struct ChosenDiag
                {
                    template <class A> static int Diag(const A &a)
                    {
                        int g = a.g(0, 0);
                        // A diagonal's gradient is the difference of the two opposite-colour
                        // samples on it, plus how far twice the centre green is from the sum of
                        // the two diagonal greens.
                        int d1 = Diff(a.m(-1, -1), a.m(1, 1)) + Diff(2 * g, a.g(-1, -1) + a.g(1, 1));
                        int d2 = Diff(a.m(-1, 1), a.m(1, -1)) + Diff(2 * g, a.g(-1, 1) + a.g(1, -1));
                        int e1 = ((a.m(-1, -1) - a.g(-1, -1)) + (a.m(1, 1) - a.g(1, 1))) / 2;
                        int e2 = ((a.m(-1, 1) - a.g(-1, 1)) + (a.m(1, -1) - a.g(1, -1))) / 2;
                        // Picks the diagonal with the smaller gradient. On a tie it uses the mean
                        // of both, and every division here truncates toward zero.
                        return d1 < d2 ? e1 : d2 < d1 ? e2 : (e1 + e2) / 2;
                    }
                };

                // Both diagonals, weighted by the inverse of their gradients.
                struct WeightedDiag
                {
                    template <class A> static int Diag(const A &a)
                    {
                        int g = a.g(0, 0);
                        int d1 = Diff(a.m(-1, -1), a.m(1, 1)) + Diff(2 * g, a.g(-1, -1) + a.g(1, 1));
                        int d2 = Diff(a.m(-1, 1), a.m(1, -1)) + Diff(2 * g, a.g(-1, 1) + a.g(1, -1));
                        // e1 and e2 are sums of two differences, which is twice each diagonal's
                        // mean, hence the factor 2 in den. Example: d1 = 0, d2 = 2, e1 = 20, e2 =
                        // 40 gives 100 / 8 = 12. The 64-bit products keep 16-bit inputs from
                        // overflowing int.
                        int e1 = (a.m(-1, -1) - a.g(-1, -1)) + (a.m(1, 1) - a.g(1, 1));
                        int e2 = (a.m(-1, 1) - a.g(-1, 1)) + (a.m(1, -1) - a.g(1, -1));
                        // w1 / (w1 + w2) with w = 1 / (1 + d)
                        long long num = static_cast<long long>(e1) * (1 + d2) + static_cast<long long>(e2) * (1 + d1);
                        long long den = 2ll * (2 + d1 + d2);
                        return static_cast<int>(num / den);
                    }
                };

                // Green at red and blue sites from the gradient along each axis.
                struct EdgeSensingGreen
                {
                    static constexpr int M = 1;
                    template <class A> static int G(const A &a)
                    {
                        int N = a.m(-1, 0), S = a.m(1, 0), W = a.m(0, -1), E = a.m(0, 1);
                        // Example: W 100, E 104, N 50, S 150 gives dh 4 and dv 100, so green is
                        // Avg2(100, 104) = 102. A tie averages all four neighbours.
                        int dh = Diff(W, E), dv = Diff(N, S);
                        return dh < dv ? Avg2(W, E) : dv < dh ? Avg2(N, S) : Avg4(N, S, W, E);
                    }
                };

                // Hamilton-Adams style: neighbours corrected by the site's own colour's
                // second derivative, along the axis of least change.
                struct DirectionalGreen
                {
                    static constexpr int M = 2;
                    template <class A> static int G(const A &a)
                    {
                        int c = a.m(0, 0);
                        int N = a.m(-1, 0), S = a.m(1, 0), W = a.m(0, -1), E = a.m(0, 1);
                        // lh and lv are second differences of the site's own colour, which sits
                        // two pixels away on each axis in a Bayer mosaic. This needs M = 2 rows
                        // and columns of window.
                        int lh = 2 * c - a.m(0, -2) - a.m(0, 2), lv = 2 * c - a.m(-2, 0) - a.m(2, 0);
                        int dh = Diff(W, E) + std::abs(lh), dv = Diff(N, S) + std::abs(lv);
                        // gh is the mean of W and E plus a quarter of lh, rounded. gv is the same
                        // for the vertical axis.
                        int gh = (2 * (W + E) + lh + 2) >> 2, gv = (2 * (N + S) + lv + 2) >> 2;
                        return dh < dv ? gh : dv < dh ? gv : (gh + gv + 1) >> 1;
                    }
                };

                struct WeightedGreen
                {
                    static constexpr int M = 2;
                    template <class A> static int G(const A &a)
                    {
                        int c = a.m(0, 0);
                        int N = a.m(-1, 0), S = a.m(1, 0), W = a.m(0, -1), E = a.m(0, 1);
                        int lh = 2 * c - a.m(0, -2) - a.m(0, 2), lv = 2 * c - a.m(-2, 0) - a.m(2, 0);
                        int dh = Diff(W, E) + std::abs(lh), dv = Diff(N, S) + std::abs(lv);
                        // The weights are 1/(1+d) for each axis, so the estimate is (gh(1+dv) +
                        // gv(1+dh)) / (4(2+dh+dv)).
                        long long gh = 2 * (W + E) + lh, gv = 2 * (N + S) + lv; // four times the estimates
                        long long num = gh * (1 + dv) + gv * (1 + dh);
                        long long den = 4ll * (2 + dh + dv);
                        // Doubling num and adding den rounds the quotient to nearest, halves up,
                        // when num is non-negative.
                        return static_cast<int>((2 * num + den) / (2 * den));
                    }
                };

                // Four one-sided estimates (north, south, west, east), each weighted by the
                // inverse square of its own gradient.
                struct RigorousGreen
                {
                    static constexpr int M = 2;
                    template <class A> static int G(const A &a)
                    {
                        // Uses floating point so that the inverse-square weights keep their
                        // precision. lround rounds halves away from zero.
                        double c = a.m(0, 0);
                        const int dy[4] = {-1, 1, 0, 0}, dx[4] = {0, 0, -1, 1};
                        double num = 0, den = 0;
                        for (int k = 0; k < 4; ++k)
                        {
                            double n1 = a.m(dy[k], dx[k]), n2 = a.m(2 * dy[k], 2 * dx[k]);
                            double opposite = a.m(-dy[k], -dx[k]);
                            double est = n1 + (c - n2) / 2.0;
                            // The added 1 keeps the weight finite in flat areas where both
                            // differences are zero.
                            double grad = std::fabs(n1 - opposite) + std::fabs(c - n2) + 1.0;
                            double w = 1.0 / (grad * grad);
                            num += w * est;
                            den += w;
                        }
                        return static_cast<int>(std::lround(num / den));
                    }
                };

                template <class Green, class Weights> struct TwoPass
                {
                    // The first pass needs the green formula's window and at least one row on each
                    // side. The colour-difference pass always runs with a 3x3 window, so
                    // RunTwoPass passes 1 there.
                    static constexpr int M = Green::M > 1 ? Green::M : 1;
                    static constexpr int M2 = 1;
                    static constexpr bool kTwoPass = true;
                    using GreenPass = Green;
                    using Second = ColourDiff<Weights>;
                };

                using EdgeSensing = TwoPass<EdgeSensingGreen, EqualDiag>;
                using Directional = TwoPass<DirectionalGreen, ChosenDiag>;
                using WeightedDirectional = TwoPass<WeightedGreen, WeightedDiag>;
                using Rigorous = TwoPass<RigorousGreen, WeightedDiag>;

                // ------------------------------------------------------------ row loops
                struct Cell
                {
                    int kinds[2][2]; // [row parity][column parity]
                };

                // layout is the top-left 2x2 cell in row-major order. For "GBRG", row 0 has no R,
                // so its G is kind 2 and its B kind 3; row 1 gives R kind 0 and G kind 1. Any
                // letter other than R or B counts as green. At least four characters are read.
                Cell CellOf(const char *layout)
                {
                    Cell c{};
                    for (int r = 0; r < 2; ++r)
                    {
                        bool redRow = layout[2 * r] == 'R' || layout[2 * r + 1] == 'R';
                        for (int col = 0; col < 2; ++col)
                        {
                            char ch = layout[2 * r + col];
                            c.kinds[r][col] = ch == 'R' ? 0 : ch == 'B' ? 3 : redRow ? 1 : 2;
                        }
                    }
                    return c;
                }

                // ri and bi are the output channel indices of red and blue, and green always goes
                // to index 1. With four channels, alpha is set to maxv.
                template <class T> struct Out
                {
                    T *row;
                    unsigned nc;
                    int ri, bi;
                    int maxv;
                    template <int NC, bool Clamp> void Put(size_t x, int R, int G, int B) const
                    {
                        if constexpr (Clamp)
                        {
                            R = R < 0 ? 0 : R > maxv ? maxv : R;
                            G = G < 0 ? 0 : G > maxv ? maxv : G;
                            B = B < 0 ? 0 : B > maxv ? maxv : B;
                        }
                        T *o = row + x * NC;
                        o[ri] = static_cast<T>(R);
                        o[1] = static_cast<T>(G);
                        o[bi] = static_cast<T>(B);
                        if constexpr (NC == 4)
                            o[3] = static_cast<T>(maxv);
                    }
                };

                // Bilinear on 8-bit mosaics, 16 pixels a step: the four neighbour averages are
                // computed for every column (exact, in 16 bits where four values add up), then
                // each pixel picks its three by column parity and the colours are interleaved.
                // Returns the column where the scalar loop takes over.
#if defined(__x86_64__) || defined(__i386__)
                __attribute__((target("ssse3"))) size_t Bilinear8Simd(const uint8_t *u, const uint8_t *c,
                                                                      const uint8_t *d, size_t xs, size_t xe, int k0,
                                                                      uint8_t *out, unsigned nc, bool redFirst)
                {
                    // Lane t of every vector is column x + t. Because x stays even, the even-byte
                    // mask picks the values of even-column sites and its complement picks the odd
                    // columns.
                    const __m128i zero = _mm_setzero_si128(), two = _mm_set1_epi16(2);
                    const __m128i even = _mm_set1_epi16(0x00ff); // even bytes
                    auto sel = [&](__m128i e, __m128i o) {
                        return _mm_or_si128(_mm_and_si128(even, e), _mm_andnot_si128(even, o));
                    };
                    // Widens to 16 bits before adding, because four 8-bit samples can reach 1020.
                    // Adding 2 before the shift gives the same rounding as the scalar Avg4.
                    auto avg4 = [&](__m128i a, __m128i b, __m128i p, __m128i q) {
                        __m128i lo = _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)),
                                                   _mm_add_epi16(_mm_unpacklo_epi8(p, zero), _mm_unpacklo_epi8(q, zero)));
                        __m128i hi = _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)),
                                                   _mm_add_epi16(_mm_unpackhi_epi8(p, zero), _mm_unpackhi_epi8(q, zero)));
                        lo = _mm_srli_epi16(_mm_add_epi16(lo, two), 2);
                        hi = _mm_srli_epi16(_mm_add_epi16(hi, two), 2);
                        return _mm_packus_epi16(lo, hi);
                    };
                    // byte masks of the three-way interleave: output byte j of 48 is channel j % 3
                    // of pixel j / 3
                    alignas(16) static const struct Masks
                    {
                        uint8_t m[3][3][16];
                        Masks()
                        {
                            for (int k = 0; k < 3; ++k)
                                for (int ch = 0; ch < 3; ++ch)
                                    for (int t = 0; t < 16; ++t)
                                    {
                                        int j = 16 * k + t;
                                        // A mask byte of 0x80 makes pshufb write zero, so the
                                        // three shuffles of one block can be ORed together. For
                                        // example, output byte 16 is channel 1 (green) of pixel 5.
                                        m[k][ch][t] = j % 3 == ch ? static_cast<uint8_t>(j / 3) : 0x80;
                                    }
                        }
                    } masks;
                    const __m128i ff = _mm_set1_epi8(static_cast<char>(0xff));
                    size_t x = xs;
                    // Each step reads columns x-1 through x+16 of three rows. Row keeps xe at most
                    // w-1, so every load stays inside the row.
                    for (; x + 16 <= xe; x += 16)
                    {
                        __m128i cm = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c + x - 1));
                        __m128i c0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c + x));
                        __m128i cp = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c + x + 1));
                        __m128i u0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(u + x));
                        __m128i d0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + x));
                        __m128i um = _mm_loadu_si128(reinterpret_cast<const __m128i *>(u + x - 1));
                        __m128i up = _mm_loadu_si128(reinterpret_cast<const __m128i *>(u + x + 1));
                        __m128i dm = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + x - 1));
                        __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + x + 1));
                        // _mm_avg_epu8 rounds halves up, matching Avg2.
                        __m128i h = _mm_avg_epu8(cm, cp), v = _mm_avg_epu8(u0, d0);
                        __m128i cross = avg4(u0, d0, cm, cp), diag = avg4(um, up, dm, dp);
                        __m128i R, G, B;
                        // k0 is the kind of the even columns. Each case picks, per parity, the
                        // same sources as Bilinear::Px for that site.
                        switch (k0)
                        {
                        case 0: // red, green
                            R = sel(c0, h), G = sel(cross, c0), B = sel(diag, v);
                            break;
                        case 1: // green, red
                            R = sel(h, c0), G = sel(c0, cross), B = sel(v, diag);
                            break;
                        case 2: // green, blue
                            R = sel(v, diag), G = sel(c0, cross), B = sel(h, c0);
                            break;
                        default: // blue, green
                            R = sel(diag, v), G = sel(cross, c0), B = sel(c0, h);
                            break;
                        }
                        // a goes into channel 0 and b into channel 2, so redFirst selects RGB or
                        // BGR order.
                        __m128i a = redFirst ? R : B, b = redFirst ? B : R;
                        uint8_t *o = out + x * nc;
                        if (nc == 3)
                        {
                            for (int k = 0; k < 3; ++k)
                            {
                                const __m128i *m = reinterpret_cast<const __m128i *>(masks.m[k]);
                                __m128i block = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, _mm_load_si128(m)),
                                                                          _mm_shuffle_epi8(G, _mm_load_si128(m + 1))),
                                                             _mm_shuffle_epi8(b, _mm_load_si128(m + 2)));
                                _mm_storeu_si128(reinterpret_cast<__m128i *>(o + 16 * k), block);
                            }
                        }
                        else
                        {
                            // Interleaving a with G, then b with 0xff, and then the 16-bit halves
                            // gives a G b 0xff per pixel.
                            __m128i ag0 = _mm_unpacklo_epi8(a, G), ag1 = _mm_unpackhi_epi8(a, G);
                            __m128i bf0 = _mm_unpacklo_epi8(b, ff), bf1 = _mm_unpackhi_epi8(b, ff);
                            _mm_storeu_si128(reinterpret_cast<__m128i *>(o), _mm_unpacklo_epi16(ag0, bf0));
                            _mm_storeu_si128(reinterpret_cast<__m128i *>(o + 16), _mm_unpackhi_epi16(ag0, bf0));
                            _mm_storeu_si128(reinterpret_cast<__m128i *>(o + 32), _mm_unpacklo_epi16(ag1, bf1));
                            _mm_storeu_si128(reinterpret_cast<__m128i *>(o + 48), _mm_unpackhi_epi16(ag1, bf1));
                        }
                    }
                    return x;
                }

                bool HaveSsse3()
                {
                    // The function-local static runs the CPU query once; C++ makes its
                    // initialisation thread-safe.
                    static const bool have = __builtin_cpu_supports("ssse3");
                    return have;
                }
#endif

                // A formula set Px<K>(accessor, maxv, R, G, B) over one output row.
                template <class T, int M, class F, int NC, bool Clamp, int K0, int K1>
                void RowPairs(const T *const *r0, const T *const *g0, size_t xs, size_t xe, const Out<T> &out)
                {
                    // local copies: stores through the output (which may be bytes, and bytes may
                    // alias anything) must not force the row pointers to be read again
                    const Out<T> o = out;
                    const T *r[2 * M + 1], *g[2 * M + 1];
                    for (int k = 0; k < 2 * M + 1; ++k)
                        r[k] = r0[k], g[k] = g0[k];
                    int R, G, B;
                    // xs and xe are even, so column x always has kind K0 and x+1 kind K1. This is
                    // what lets the site kind be a compile-time constant.
                    for (size_t x = xs; x < xe; x += 2)
                    {
                        Direct<T, M> a{r, g, static_cast<ptrdiff_t>(x)};
                        F::template Px<K0>(a, o.maxv, R, G, B);
                        o.template Put<NC, Clamp>(x, R, G, B);
                        a.x = static_cast<ptrdiff_t>(x + 1);
                        F::template Px<K1>(a, o.maxv, R, G, B);
                        o.template Put<NC, Clamp>(x + 1, R, G, B);
                    }
                }

                template <class T, int M, class F, int NC, bool Clamp>
                void Row(const T *const *r, const T *const *g, size_t w, const int *kinds, const Out<T> &o)
                {
                    // interior: whole windows inside the row, starting at an even column
                    size_t xs = (M + 1) & ~size_t(1);
                    size_t xe = xs;
                    if (w >= xs + M)
                        xe = xs + ((w - M - xs) & ~size_t(1));
                    int k0 = kinds[0]; // the odd column's kind follows from it
                    size_t xi = xs;
#if defined(__x86_64__) || defined(__i386__)
                    if constexpr (std::is_same_v<F, Bilinear> && std::is_same_v<T, uint8_t> && M == 1)
                    {
                        // the colour order is the only thing the vector loop needs from the output
                        if (HaveSsse3() && (o.ri == 0 || o.ri == 2) && o.ri + o.bi == 2)
                            xi = Bilinear8Simd(r[0], r[1], r[2], xs, xe, k0, o.row, NC, o.ri == 0);
                    }
#endif
                    if (k0 == 0)
                        RowPairs<T, M, F, NC, Clamp, 0, 1>(r, g, xi, xe, o);
                    else if (k0 == 1)
                        RowPairs<T, M, F, NC, Clamp, 1, 0>(r, g, xi, xe, o);
                    else if (k0 == 2)
                        RowPairs<T, M, F, NC, Clamp, 2, 3>(r, g, xi, xe, o);
                    else
                        RowPairs<T, M, F, NC, Clamp, 3, 2>(r, g, xi, xe, o);
                    // borders on mirrored coordinates
                    auto edge = [&](size_t x) {
                        Mirrored<T, M> a{r, g, static_cast<ptrdiff_t>(x), w};
                        int R = 0, G = 0, B = 0;
                        // Border pixels choose their kind at run time; this runs for only a few
                        // columns per row.
                        switch (kinds[x & 1])
                        {
                        case 0:
                            F::template Px<0>(a, o.maxv, R, G, B);
                            break;
                        case 1:
                            F::template Px<1>(a, o.maxv, R, G, B);
                            break;
                        case 2:
                            F::template Px<2>(a, o.maxv, R, G, B);
                            break;
                        default:
                            F::template Px<3>(a, o.maxv, R, G, B);
                            break;
                        }
                        o.template Put<NC, Clamp>(x, R, G, B);
                    };
                    // When w < xs + M, xe equals xs and the two loops together still visit each
                    // column once. For example, M = 2 and w = 3 give border columns 0, 1 and then
                    // 2.
                    for (size_t x = 0; x < std::min(xs, w); ++x)
                        edge(x);
                    for (size_t x = std::max(xe, std::min(xs, w)); x < w; ++x)
                        edge(x);
                }

                // Green estimate formulas as a Px set writing into a one-channel plane.
                template <class Green> struct GreenPx
                {
                    template <int K, class A> static void Px(const A &a, int, int &R, int &G, int &B)
                    {
                        // Green sites keep their own sample; red and blue sites get the estimate.
                        // R and B are unused and set to 0.
                        if constexpr (K == 1 || K == 2)
                            G = a.m(0, 0);
                        else
                            G = Green::G(a);
                        R = B = 0;
                    }
                };

                template <class T, int M>
                void Rows(const Plane &p, size_t y, const T **r)
                {
                    // Mirrors the rows above and below at the top and bottom edges, so the window
                    // always holds 2M+1 valid rows.
                    for (int k = -M; k <= M; ++k)
                        r[M + k] = p.Row<T>(Reflect(static_cast<ptrdiff_t>(y) + k, p.height));
                }

                template <class T, class Alg, int NC>
                void RunOnePass(const Plane &p, const Cell &cell, uint8_t *out, size_t outStride, int ri, int bi,
                                int maxv, size_t y0, size_t y1)
                {
                    constexpr int M = Alg::M;
                    // Clamping is turned on only for HQLinear. The other one-pass formulas only
                    // average samples, so their results stay within range.
                    constexpr bool clamp = std::is_same_v<Alg, HQLinear>;
                    const T *r[2 * M + 1];
                    for (size_t y = y0; y < y1; ++y)
                    {
                        Rows<T, M>(p, y, r);
                        Out<T> o{reinterpret_cast<T *>(out + y * outStride), NC, ri, bi, maxv};
                        // Passing r again as the green rows is harmless, because one-pass formulas
                        // never read a.g. The row parity y & 1 selects the cell row.
                        Row<T, M, Alg, NC, clamp>(r, r, p.width, cell.kinds[y & 1], o);
                    }
                }

                template <class T, class Alg, int NC>
                void RunTwoPass(const Plane &p, const Cell &cell, uint8_t *out, size_t outStride, int ri, int bi,
                                int maxv, unsigned threads)
                {
                    using Green = typename Alg::GreenPass;
                    constexpr int M1 = Alg::M;
                    // The green estimate plane has the mosaic's sample type and bits. Clamping it
                    // to [0, maxv] in the first pass keeps values that would not fit in T out of
                    // the stored plane.
                    Plane gp = NewPlane(p.width, p.height, 1, p.bits, p.type);
                    ParallelRows(p.height, p.width, threads, [&](size_t y0, size_t y1) {
                        const T *r[2 * M1 + 1];
                        // Each band gets its own scratch row, because Row writes 3-sample pixels;
                        // the green samples are then copied out from index 1.
                        std::vector<T> rgb(3 * p.width);
                        for (size_t y = y0; y < y1; ++y)
                        {
                            Rows<T, M1>(p, y, r);
                            // green lands at index 1 of 3-sample pixels, then is gathered
                            Out<T> o{rgb.data(), 3, 0, 2, maxv};
                            Row<T, M1, GreenPx<Green>, 3, true>(r, r, p.width, cell.kinds[y & 1], o);
                            T *g = gp.MutableRow<T>(y);
                            for (size_t x = 0; x < p.width; ++x)
                                g[x] = rgb[3 * x + 1];
                        }
                    });
                    // ParallelRows joins before returning, so every row of gp is finished before
                    // this pass reads rows from neighbouring bands.
                    ParallelRows(p.height, p.width, threads, [&](size_t y0, size_t y1) {
                        const T *r[3], *g[3];
                        for (size_t y = y0; y < y1; ++y)
                        {
                            Rows<T, 1>(p, y, r);
                            Rows<T, 1>(gp, y, g);
                            Out<T> o{reinterpret_cast<T *>(out + y * outStride), NC, ri, bi, maxv};
                            // Clamping is on because adding colour differences to green can leave
                            // [0, maxv].
                            Row<T, 1, typename Alg::Second, NC, true>(r, g, p.width, cell.kinds[y & 1], o);
                        }
                    });
                }

                template <class T, class Alg>
                void Dispatch(const Plane &p, const Cell &cell, uint8_t *out, size_t outStride, unsigned nc, int ri,
                              int bi, unsigned threads)
                {
                    // MaxValue fits int for 8- and 16-bit samples, for example 65535.
                    int maxv = static_cast<int>(p.MaxValue());
                    if constexpr (Alg::kTwoPass)
                    {
                        // Any nc other than 3 is written as four channels.
                        if (nc == 3)
                            RunTwoPass<T, Alg, 3>(p, cell, out, outStride, ri, bi, maxv, threads);
                        else
                            RunTwoPass<T, Alg, 4>(p, cell, out, outStride, ri, bi, maxv, threads);
                    }
                    else
                    {
                        ParallelRows(p.height, p.width, threads, [&](size_t y0, size_t y1) {
                            if (nc == 3)
                                RunOnePass<T, Alg, 3>(p, cell, out, outStride, ri, bi, maxv, y0, y1);
                            else
                                RunOnePass<T, Alg, 4>(p, cell, out, outStride, ri, bi, maxv, y0, y1);
                        });
                    }
                }

                template <class T>
                void DispatchAlg(const Plane &p, const Cell &cell, ColorProcessingAlgorithm alg, uint8_t *out,
                                 size_t outStride, unsigned nc, int ri, int bi, unsigned threads)
                {
                    switch (alg)
                    {
                    case CORVANTIS_COLOR_PROCESSING_ALGORITHM_NONE:
                        return Dispatch<T, None>(p, cell, out, outStride, nc, ri, bi, threads);
                    case CORVANTIS_COLOR_PROCESSING_ALGORITHM_NEAREST_NEIGHBOR:
                        return Dispatch<T, Nearest>(p, cell, out, outStride, nc, ri, bi, threads);
                    case CORVANTIS_COLOR_PROCESSING_ALGORITHM_NEAREST_NEIGHBOR_AVG:
                        return Dispatch<T, NearestAvg>(p, cell, out, outStride, nc, ri, bi, threads);
                    case CORVANTIS_COLOR_PROCESSING_ALGORITHM_BILINEAR:
                    // IPP shares the Bilinear path, which for 8-bit mosaics also uses the SSSE3
                    // loop when available.
                    case CORVANTIS_COLOR_PROCESSING_ALGORITHM_IPP: // the fastest path
                        return Dispatch<T, Bilinear>(p, cell, out, outStride, nc, ri, bi, threads);
                    case CORVANTIS_COLOR_PROCESSING_ALGORITHM_EDGE_SENSING:
                        return Dispatch<T, EdgeSensing>(p, cell, out, outStride, nc, ri, bi, threads);
                    case CORVANTIS_COLOR_PROCESSING_ALGORITHM_HQ_LINEAR:
                        return Dispatch<T, HQLinear>(p, cell, out, outStride, nc, ri, bi, threads);
                    case CORVANTIS_COLOR_PROCESSING_ALGORITHM_DIRECTIONAL_FILTER:
                        return Dispatch<T, Directional>(p, cell, out, outStride, nc, ri, bi, threads);
                    case CORVANTIS_COLOR_PROCESSING_ALGORITHM_RIGOROUS:
                        return Dispatch<T, Rigorous>(p, cell, out, outStride, nc, ri, bi, threads);
                    case CORVANTIS_COLOR_PROCESSING_ALGORITHM_WEIGHTED_DIRECTIONAL_FILTER:
                        return Dispatch<T, WeightedDirectional>(p, cell, out, outStride, nc, ri, bi, threads);
                    default:
                        PROC_THROW(CORVANTIS_ERR_INVALID_PARAMETER,
                              "Unknown colour processing algorithm " + std::to_string(static_cast<int>(alg)) + ".");
                    }
                }
            } // namespace

            bool KnownAlgorithm(int alg)
            {
                // Accepts every value from NONE through WEIGHTED_DIRECTIONAL_FILTER.
                return alg >= CORVANTIS_COLOR_PROCESSING_ALGORITHM_NONE &&
                       alg <= CORVANTIS_COLOR_PROCESSING_ALGORITHM_WEIGHTED_DIRECTIONAL_FILTER;
            }

            void Demosaic(const Plane &mosaic, const char *layout, ColorProcessingAlgorithm alg, uint8_t *out,
                          size_t outStride, unsigned nc, int ri, int bi, unsigned threads)
            {
                // Only one-channel u8 or u16 mosaics with a four-letter layout are accepted;
                // anything else throws CORVANTIS_ERR_IM_NOT_SUPPORTED.
                if (mosaic.channels != 1 || std::strlen(layout) != 4 || mosaic.type == Sample::f32)
                    PROC_THROW(CORVANTIS_ERR_IM_NOT_SUPPORTED, "Only Bayer mosaics can be demosaiced.");
                // An empty mosaic returns without writing anything to out.
                if (mosaic.width == 0 || mosaic.height == 0)
                    return;
                Cell cell = CellOf(layout);
                // out must hold mosaic.height rows of outStride bytes, each with width pixels of
                // nc samples of the mosaic's type.
                if (mosaic.type == Sample::u8)
                    DispatchAlg<uint8_t>(mosaic, cell, alg, out, outStride, nc, ri, bi, threads);
                else
                    DispatchAlg<uint16_t>(mosaic, cell, alg, out, outStride, nc, ri, bi, threads);
            }

            Plane Demosaic(const Plane &mosaic, const char *layout, ColorProcessingAlgorithm alg, unsigned threads)
            {
                Plane out = NewPlane(mosaic.width, mosaic.height, 3, mosaic.bits, mosaic.type);
                // The const_cast writes into the buffer just allocated, which the returned Plane
                // owns. Using ri 0 and bi 2 gives RGB order.
                Demosaic(mosaic, layout, alg, const_cast<uint8_t *>(out.data), out.stride, 3, 0, 2, threads);
                return out;
            }
        } // namespace proc
    } // namespace emu
} // namespace Corvantis
