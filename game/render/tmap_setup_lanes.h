// The span set-up in lanes, written once over the lane width L (Lanes4 or Lanes8 of
// raster/lanes.h). Included by tmap.cpp once for each width, inside the namespace
// of that width, with VORK_LANES_TARGET naming its instruction set: a function passing vectors
// must be built with their instructions, and a function has one target, so each width has its
// own copy of these templates. No include guard on purpose.

// The terms in double lanes. A term too large to be held exactly needs no test of its own: its
// lane fails w's divisor test, or its level lies far beyond 0 .. 63 on its own side, where the
// clamp puts it, or its texture quotient fails its range test.
template <class L>
[[gnu::always_inline]] inline VORK_LANES_TARGET typename L::Double load_terms(const int64_t* p, typename L::Mask* ok) {
  return L::to_double_rounded(L::load_int64(p), ok);
}

// span_level's walk from first and last (whole in double lanes, 0 .. 63 << Shift) over
// pixel counts less one m (from 1 to 2^15), inv_m = 1 / m: floor(D 2^31 / m) as a 2^31 +
// floor(b 2^31 / m) for D = a m + b, both quotients within 31 bits, divided by the count.
template <class L, int Shift>
[[gnu::always_inline]] inline VORK_LANES_TARGET void level_walk(typename L::Double first, typename L::Double last,
                                                                typename L::Double m, typename L::Double inv_m,
                                                                int64_t* at, int64_t* step) {
  const typename L::Double d = L::sub(last, first);
  const typename L::Double a = L::floor_by_count(d, inv_m);
  const typename L::Double rest = L::fnmadd(a, m, d);
  // b 2^31 inv_m through inv_m 2^31: the same product, as the power of two scales exactly.
  const typename L::Double c = L::floor_by_count(rest, L::mul(inv_m, L::set(2147483648.0)));
  const typename L::Int64 first64 = L::to_int64(first), last64 = L::to_int64(last);
  const typename L::Int64 whole = L::add(L::shift_left(L::to_int64(a), kSpanLevelFraction), L::to_int64(c));
  L::store(step, L::one_more_or_zero(L::template differ_above<Shift>(first64, last64), whole));
  L::store(at, L::shift_left(first64, kSpanLevelFraction));
}

// A level divided out of num (double lanes) by den and clamped to 0 .. 63 << Shift. Without a
// range test: a quotient beyond the range where it is exact lies far outside 0 .. 63 << Shift,
// on the side of its sign, which its estimate and the step that puts it right keep.
template <class L, int Shift>
[[gnu::always_inline]] inline VORK_LANES_TARGET typename L::Double level(typename L::Double num, typename L::Double inv,
                                                                         typename L::Double den) {
  typename L::Mask unused = L::all();
  const typename L::Double q = L::floor_quotient(L::mul(num, L::set(double(int64_t{1} << Shift))), inv, den, &unused);
  return L::min(L::max(q, L::set(0)), L::set(double(kLevelMax << Shift)));
}

// A run's 16.16 step: floor((to - from) / len), saturated, inv_len = 1 / len; the difference
// lies below 2^32 in size and len at most 32.
template <class L>
[[gnu::always_inline]] inline VORK_LANES_TARGET typename L::Int32 run_step(typename L::Double from,
                                                                           typename L::Double to,
                                                                           typename L::Double inv_len) {
  const typename L::Double q = L::floor_by_count(L::sub(to, from), inv_len);
  const typename L::Double limit = L::set(double(kSaturated));
  return L::to_int32(L::max(L::min(q, limit), L::set(-double(kSaturated))));
}

// A term after the first run of len pixels: a whole run steps by the run term.
template <class L>
[[gnu::always_inline]] inline VORK_LANES_TARGET typename L::Double run_end(typename L::Double t, typename L::Double len,
                                                                           typename L::Mask whole,
                                                                           typename L::Double dx,
                                                                           typename L::Double run) {
  return L::blend(whole, L::fmadd(dx, len, t), L::add(t, run));
}

template <class L, int Mode>
[[gnu::always_inline]] inline VORK_LANES_TARGET void setup_lanes(SpanBatch& b, int queued) {
  using Double = typename L::Double;
  using Mask = typename L::Mask;
  constexpr int shift = level_shift(Mode);
  // The gradients in lanes, once: the batch's stores and the set-ups alone might otherwise be
  // taken to change them.
  const TmapGradients& g = g_tmap_gradients;
  const Double w_dx = L::set(g.w_dx), w_run = L::set(g.w_run), uw_dx = L::set(g.uw_dx), uw_run = L::set(g.uw_run);
  const Double vw_dx = L::set(g.vw_dx), vw_run = L::set(g.vw_run), shade_dx = L::set(g.shade_dx);
  const Double fog_dx = L::set(g.fog_dx);
  for (int i = 0; i < queued; i += L::kWidth) {
    // Each test in a mask of its own, put together at the end: a chain of them would keep each
    // lane test waiting on the one before.
    const Mask all = L::all();
    Mask ok_w = all, ok_last = all, ok_shade = all, ok_fog = all;
    Mask ok_u = all, ok_v = all, ok_end_u = all, ok_end = all;
    const Double n = L::load_int32(b.n + i);
    const Double w = load_terms<L>(b.w + i, &ok_w);
    ok_w = L::both(ok_w, L::divisor_ok(w));
    const Double inv_w = L::div(L::set(1), w);
    // Every division first, so that each is under way before the quotients wait on it.
    Double m{}, steps{}, w_last{}, inv_last{}, inv_steps{}, len{}, w_end{}, inv_len{}, inv_end{};
    Mask whole{};
    if constexpr (uses_shade(Mode) || uses_fog(Mode)) {
      m = L::sub(n, L::set(1));
      w_last = L::fmadd(w_dx, m, w);
      ok_last = L::divisor_ok(w_last);
      inv_last = L::div(L::set(1), w_last);
      steps = L::max(m, L::set(1));
      inv_steps = L::div(L::set(1), steps);
    }
    if constexpr (is_textured(Mode)) {
      len = L::min(n, L::set(kTmapRunLength));
      whole = L::equal(len, L::set(kTmapRunLength));
      w_end = run_end<L>(w, len, whole, w_dx, w_run);
      ok_end = L::divisor_ok(w_end);
      inv_end = L::div(L::set(1), w_end);
      inv_len = L::div(L::set(1), len);
    }
    if constexpr (uses_shade(Mode) || uses_fog(Mode)) {
      auto walk = [&](const int64_t* terms, const Double& dx, int64_t* at, int64_t* step, Mask* ok)
          __attribute__((always_inline)) VORK_LANES_TARGET {
        const Double t = load_terms<L>(terms + i, ok);
        const Double first = level<L, shift>(t, inv_w, w);
        const Double last = level<L, shift>(L::fmadd(dx, m, t), inv_last, w_last);
        level_walk<L, shift>(first, last, steps, inv_steps, at + i, step + i);
      };
      if constexpr (uses_shade(Mode)) walk(b.shade, shade_dx, b.shade_at, b.shade_step, &ok_shade);
      if constexpr (uses_fog(Mode)) walk(b.fog, fog_dx, b.fog_at, b.fog_step, &ok_fog);
    }
    if constexpr (is_textured(Mode)) {
      const Double uw = load_terms<L>(b.uw + i, &ok_u), vw = load_terms<L>(b.vw + i, &ok_v);
      const Double scale = L::set(65536.0);
      Double v, end_v;
      const Double u = L::floor_quotients(L::mul(uw, scale), L::mul(vw, scale), inv_w, w, &ok_u, &v);
      const Double end_u = L::floor_quotients(L::mul(run_end<L>(uw, len, whole, uw_dx, uw_run), scale),
                                              L::mul(run_end<L>(vw, len, whole, vw_dx, vw_run), scale), inv_end, w_end,
                                              &ok_end_u, &end_v);
      L::store(b.u + i, L::to_int32(u));
      L::store(b.v + i, L::to_int32(v));
      L::store(b.end_u + i, L::to_int32(end_u));
      L::store(b.end_v + i, L::to_int32(end_v));
      L::store(b.du + i, run_step<L>(u, end_u, inv_len));
      L::store(b.dv + i, run_step<L>(v, end_v, inv_len));
    }
    // Lanes past the batch's end hold old spans: set up, never drawn.
    const Mask ok = L::both(L::both(L::both(ok_w, ok_last), L::both(ok_shade, ok_fog)),
                            L::both(L::both(ok_u, ok_v), L::both(ok_end_u, ok_end)));
    unsigned alone = ~L::bits(ok) & ((1u << L::kWidth) - 1);
    if (queued - i < L::kWidth) alone &= (1u << (queued - i)) - 1;
    for (; alone; alone &= alone - 1) span_setup_alone<Mode>(b, i + __builtin_ctz(alone));
  }
}
