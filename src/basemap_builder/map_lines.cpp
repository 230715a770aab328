#include "basemap_builder/map_lines.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <unordered_map>
#include <utility>

namespace velna::basemap {

Box Box::Grown(double fraction) const {
  const double dx = (East - West) * fraction;
  const double dy = (North - South) * fraction;
  return {West - dx, South - dy, East + dx, North + dy};
}

namespace {

struct PointHash {
  std::size_t operator()(const LonLat& p) const {
    const std::uint64_t a = std::bit_cast<std::uint64_t>(p.Lon + 0.0);  // -0 and +0 alike
    const std::uint64_t b = std::bit_cast<std::uint64_t>(p.Lat + 0.0);
    return std::size_t(a * 0x9E3779B97F4A7C15ULL ^ (b + 0x632BE59BD9B4E019ULL + (a << 6)));
  }
};

struct EdgeHash {
  std::size_t operator()(const std::pair<std::uint32_t, std::uint32_t>& e) const {
    return std::size_t((std::uint64_t(e.first) << 32 | e.second) * 0x9E3779B97F4A7C15ULL);
  }
};

struct Edge {
  std::uint32_t From, To;  // as first met
  std::uint32_t Feature;   // the feature it was last met on
  std::uint32_t Features;  // how many features have it
  bool Used = false;
};

}  // namespace

std::vector<Polyline> SharedEdges(const std::vector<FeatureRings>& features) {
  std::vector<LonLat> nodes;
  std::unordered_map<LonLat, std::uint32_t, PointHash> nodeIds;
  std::vector<Edge> edges;
  std::unordered_map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t, EdgeHash> edgeIds;
  auto nodeId = [&](const LonLat& p) {
    auto [it, added] =
        nodeIds.try_emplace(LonLat{p.Lon + 0.0, p.Lat + 0.0}, std::uint32_t(nodes.size()));
    if (added) nodes.push_back(p);
    return it->second;
  };
  for (std::uint32_t f = 0; f < features.size(); ++f) {
    for (const Polyline& ring : features[f]) {
      for (std::size_t i = 1; i < ring.size(); ++i) {
        const std::uint32_t a = nodeId(ring[i - 1]);
        const std::uint32_t b = nodeId(ring[i]);
        if (a == b) continue;
        auto [it, added] =
            edgeIds.try_emplace({std::min(a, b), std::max(a, b)}, std::uint32_t(edges.size()));
        if (added) {
          edges.push_back({a, b, f, 1});
        } else if (Edge& e = edges[it->second]; e.Feature != f) {
          e.Feature = f;
          ++e.Features;
        }
      }
    }
  }

  // The shared edges at each node, in the order the edges were first met.
  std::vector<std::vector<std::uint32_t>> at(nodes.size());
  for (std::uint32_t i = 0; i < edges.size(); ++i) {
    if (edges[i].Features < 2) continue;
    at[edges[i].From].push_back(i);
    at[edges[i].To].push_back(i);
  }
  auto other = [&](const Edge& e, std::uint32_t node) { return e.From == node ? e.To : e.From; };
  // From node along edge, on through nodes where exactly two shared edges meet.
  auto walk = [&](std::uint32_t node, std::uint32_t edge, std::vector<std::uint32_t>& out) {
    while (true) {
      Edge& e = edges[edge];
      e.Used = true;
      node = other(e, node);
      out.push_back(node);
      if (at[node].size() != 2) return;
      const std::uint32_t next = at[node][0] == edge ? at[node][1] : at[node][0];
      if (edges[next].Used) return;
      edge = next;
    }
  };

  std::vector<Polyline> lines;
  std::vector<std::uint32_t> forward, backward;
  for (std::uint32_t i = 0; i < edges.size(); ++i) {
    if (edges[i].Features < 2 || edges[i].Used) continue;
    forward.assign(1, edges[i].From);
    walk(edges[i].From, i, forward);
    // Back from the start, unless the line closed on itself there.
    backward.clear();
    const std::uint32_t start = edges[i].From;
    if (at[start].size() == 2) {
      const std::uint32_t back = at[start][0] == i ? at[start][1] : at[start][0];
      if (!edges[back].Used) walk(start, back, backward);
    }
    Polyline line;
    line.reserve(forward.size() + backward.size());
    for (auto it = backward.rbegin(); it != backward.rend(); ++it) line.push_back(nodes[*it]);
    for (std::uint32_t n : forward) line.push_back(nodes[n]);
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<Polyline> ClipToBox(const Polyline& line, const Box& box) {
  std::vector<Polyline> pieces;
  if (line.size() == 1 && box.Contains(line[0])) pieces.push_back(line);
  for (std::size_t i = 1; i < line.size(); ++i) {
    const LonLat p = line[i - 1], q = line[i];
    const double dx = q.Lon - p.Lon, dy = q.Lat - p.Lat;
    double t0 = 0, t1 = 1;
    auto edge = [&](double num, double den) {
      // The segment p + t (q - p) against one side: den * t <= num.
      if (den == 0) return num >= 0;
      const double t = num / den;
      if (den > 0) {
        if (t < t0) return false;
        t1 = std::min(t1, t);
      } else {
        if (t > t1) return false;
        t0 = std::max(t0, t);
      }
      return t0 <= t1;
    };
    if (!edge(p.Lon - box.West, -dx) || !edge(box.East - p.Lon, dx) ||
        !edge(p.Lat - box.South, -dy) || !edge(box.North - p.Lat, dy)) {
      continue;
    }
    const LonLat a = t0 == 0 ? p : LonLat{p.Lon + t0 * dx, p.Lat + t0 * dy};
    const LonLat b = t1 == 1 ? q : LonLat{p.Lon + t1 * dx, p.Lat + t1 * dy};
    if (pieces.empty() || t0 != 0 || !(pieces.back().back() == a)) pieces.push_back({a});
    pieces.back().push_back(b);
  }
  return pieces;
}

Polyline Simplify(const Polyline& line, double toleranceMetres) {
  if (line.size() < 3 || !(toleranceMetres > 0)) return line;
  double meanLat = 0;
  for (const LonLat& p : line) meanLat += p.Lat;
  meanLat /= double(line.size());
  // Metres per degree on the WGS 84 equator; a degree of longitude shrinks with the latitude.
  constexpr double kMetresPerDegree = 6378137.0 * std::numbers::pi / 180;
  const double kx = kMetresPerDegree * std::cos(meanLat * std::numbers::pi / 180);
  const double ky = kMetresPerDegree;
  const double tolerance2 = toleranceMetres * toleranceMetres;

  std::vector<bool> keep(line.size(), false);
  keep.front() = keep.back() = true;
  std::vector<std::pair<std::size_t, std::size_t>> stack{{0, line.size() - 1}};
  while (!stack.empty()) {
    const auto [first, last] = stack.back();
    stack.pop_back();
    if (last - first < 2) continue;
    const double ax = line[first].Lon * kx, ay = line[first].Lat * ky;
    const double bx = line[last].Lon * kx - ax, by = line[last].Lat * ky - ay;
    const double length2 = bx * bx + by * by;
    double worst = -1;
    std::size_t worstAt = first;
    for (std::size_t i = first + 1; i < last; ++i) {
      const double px = line[i].Lon * kx - ax, py = line[i].Lat * ky - ay;
      double d2;
      if (length2 == 0) {
        d2 = px * px + py * py;  // a closed ring: distance from its start
      } else {
        const double t = std::clamp((px * bx + py * by) / length2, 0.0, 1.0);
        const double ex = px - t * bx, ey = py - t * by;
        d2 = ex * ex + ey * ey;
      }
      if (d2 > worst) {
        worst = d2;
        worstAt = i;
      }
    }
    if (worst > tolerance2) {
      keep[worstAt] = true;
      stack.push_back({first, worstAt});
      stack.push_back({worstAt, last});
    }
  }
  Polyline out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (keep[i]) out.push_back(line[i]);
  }
  return out;
}

}  // namespace velna::basemap
