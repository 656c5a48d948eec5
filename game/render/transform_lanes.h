// The vertex transform in lanes, written once over the lane width L (Lanes4 or Lanes8 of
// raster/lanes.h). Included by transform.cpp once for each width, inside a namespace of its
// own, with VORK_LANES_TARGET set to the width's target, behind PointTransform, put_lane and
// the marked-vertex list.
//
// Each lane takes one marked vertex for vertex shifts up to 16 (every shifted coordinate fits
// 32 bits, so each product of a coordinate and a matrix entry is exact) and a positive half
// height. A group with a coordinate beyond 32 bits or a y_clip quotient the reciprocal cannot
// vouch for goes through the scalar path whole; the last group's lanes past the list read
// vertex 0 and write nothing.

// point_axis in the lanes; row[3] holds the translation less the three biases of high32.
template <class L>
[[gnu::always_inline]] VORK_LANES_TARGET inline typename L::Int64 axis_lanes(const typename L::Int64 (&row)[4],
                                                                             const typename L::Int64 (&p)[3]) {
  const typename L::Int64 s = L::add(L::high32(L::mul_low32(row[0], p[0])), L::high32(L::mul_low32(row[1], p[1])));
  return L::add(L::add(s, L::high32(L::mul_low32(row[2], p[2]))), row[3]);
}

// The high 16 bits of n x 256 x f for |n x f| < 2^31: (n x f) >> 8, in the low halves.
template <class L>
[[gnu::always_inline]] VORK_LANES_TARGET inline typename L::Int64 dot_lanes(const typename L::Int64 (&n)[3],
                                                                            const typename L::Int64 (&f)[3]) {
  typename L::Int64 sum = L::template shift_right32<8>(L::mul_low32(n[0], f[0]));
  sum = L::add32(sum, L::template shift_right32<8>(L::mul_low32(n[1], f[1])));
  return L::add32(sum, L::template shift_right32<8>(L::mul_low32(n[2], f[2])));
}

template <class L>
[[gnu::always_inline]] VORK_LANES_TARGET inline void transform_points_in_lanes(const PointTransform& t, int listed) {
  using Int = typename L::Int64;
  using Double = typename L::Double;
  constexpr int W = L::kWidth;
  Int rows[3][4];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) rows[r][c] = L::set64(t.camera.m[r][c]);
    rows[r][3] = L::set64(int64_t{t.camera.m[r][3]} - 3 * L::kHigh32Bias);
  }
  // The light's terms lie within 3 x 2^14 and the view's within 2^15, the normals within 2^7.
  Int light[3], view[3];
  for (int c = 0; c < 3; ++c) {
    light[c] = L::set64(t.light[c]);
    view[c] = L::set64(t.view[c]);
  }
  const __m128i left = _mm_cvtsi32_si128(t.scale.left), right = _mm_cvtsi32_si128(t.scale.right);
  const Double width = L::set(t.half_width), den = L::set(t.half_height), inv = L::set(t.rh.inv);
  static_assert(sizeof(MeshPoint) == 12);
  for (int k = 0; k < listed; k += W) {
    const int lanes = listed - k < W ? listed - k : W;
    const unsigned live = L::bits(L::first(lanes));
    const int* index = g_marked + k;
    const Int a = L::gather(t.points, index, lanes, sizeof(MeshPoint), 0);  // x, y, z, normals 0 and 1
    const Int b = L::gather(t.points, index, lanes, sizeof(MeshPoint), 4);  // z, the three normals, render bytes
    const Int xz = L::template shift_right32<16>(L::template shift_left32<16>(a));
    Int p[3] = {xz, L::template shift_right32<16>(a), L::template shift_right_logical64<32>(xz)};
    for (Int& c : p) c = L::shift_right32(L::shift_left32(c, left), right);
    const Int x = axis_lanes<L>(rows[0], p), y = axis_lanes<L>(rows[1], p), z = axis_lanes<L>(rows[2], p);
    // y x half_width, exact in double while it fits 32 bits, as the scalar path requires.
    const Double py = L::mul(L::low32_to_double(y), width);
    typename L::Mask ok = L::both(L::template compare<_CMP_GE_OQ>(py, L::set(-2147483648.0)),
                                  L::template compare<_CMP_LE_OQ>(py, L::set(2147483647.0)));
    Double q = L::floor_quotient(py, inv, den, &ok);
    if ((L::bits(L::both(L::fit32(x, y, z), ok)) & live) != live) [[unlikely]] {
      for (int j = 0; j < lanes; ++j) t.one<int64_t>(index[j]);
      continue;
    }
    // Truncated: a negative quotient with a remainder moves up by one.
    const typename L::Mask up = L::both(L::template compare<_CMP_NEQ_OQ>(L::fnmadd(q, den, py), L::set(0)),
                                        L::template compare<_CMP_LT_OQ>(py, L::set(0)));
    q = L::add(q, L::blend(up, L::set(0), L::set(1)));
    const Int clip = L::to_int64(q);

    const Int minus_z = L::sub(L::set64(0), z);
    Int code = L::select(L::greater(L::set64(kNearPlane), z), kOutNear);
    code = L::bit_or(code, L::select(L::greater(x, z), kOutRight));
    code = L::bit_or(code, L::select(L::greater(clip, z), kOutTop));
    code = L::bit_or(code, L::select(L::greater(minus_z, clip), kOutBottom));
    code = L::bit_or(code, L::select(L::greater(minus_z, x), kOutLeft));

    const Int n[3] = {L::template shift_right32<24>(L::template shift_left32<8>(b)), L::template shift_right32<24>(b),
                      L::template shift_right32<24>(
                          L::template shift_left32<24>(L::template shift_right_logical64<32>(b)))};
    const Int mask = L::set32(kShadeMask);
    const Int shade = L::sub32(
        mask, L::bit_and(L::add32(L::template shift_left32<10>(dot_lanes<L>(n, light)), L::set32(kShadeHalf)), mask));
    const Int specular = L::template shift_right32<16>(L::template shift_left32<16>(dot_lanes<L>(n, view)));
    const Int shade2 =
        L::max32(L::min32(L::template shift_left32<2>(specular), L::set32(0xFFFF)), L::set32(0));
    // Per lane the word put_lane takes, and its x, y, z and y_clip: lane j's in entry
    // (j & 1) x W / 2 + j / 2, as the unpacking leaves the lanes.
    alignas(64) uint64_t words[W];
    L::store_bytes(words, L::low_high(L::bit_or(shade2, L::template shift_left32<24>(code)),
                                      L::template shift_left64<32>(shade)));
    const Int xy = L::low_high(x, L::template shift_left64<32>(y));
    const Int zc = L::low_high(z, L::template shift_left64<32>(clip));
    alignas(64) __m128i xyzc[W];
    L::store_bytes(xyzc, L::unpack_low64(xy, zc));
    L::store_bytes(xyzc + W / 2, L::unpack_high64(xy, zc));
    for (int j = 0; j < lanes; ++j) put_lane(t.vertices[index[j]], xyzc[(j & 1) * (W / 2) + j / 2], words[j]);
  }
}

template <class L>
VORK_LANES_TARGET void transform_points_lanes(const PointTransform& t, int listed) {
  transform_points_in_lanes<L>(t, listed);
}
