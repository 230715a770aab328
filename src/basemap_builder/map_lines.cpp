#include "basemap_builder/map_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <utility>

namespace velna::basemap {

Box Box::Grown(double fraction) const {
  const double dx = (East - West) * fraction;
  const double dy = (North - South) * fraction;
  return {West - dx, South - dy, East + dx, North + dy};
}

namespace {

// An edge as met on a ring: its end nodes in the order met, the feature and when it was met.
struct EdgeSeen {
  std::uint32_t Low, High;  // the end nodes, smaller first: the edge's key
  std::uint32_t From, To;
  std::uint32_t Feature;
  std::uint64_t Order;
};

struct Edge {
  std::uint32_t From, To;
  bool Used = false;
};

bool Less(const LonLat& a, const LonLat& b) {
  return a.Lon < b.Lon || (a.Lon == b.Lon && a.Lat < b.Lat);
}

}  // namespace

// Sorting rather than hashing: millions of vertices are numbered in a few sorts, without a
// node allocation per vertex.
std::vector<Polyline> SharedEdges(const std::vector<FeatureRings>& features) {
  // Every vertex, numbered: equal coordinates get one node.
  std::vector<LonLat> vertices;
  for (const FeatureRings& f : features) {
    for (const Polyline& ring : f) {
      for (const LonLat& p : ring) vertices.push_back({p.Lon + 0.0, p.Lat + 0.0});  // -0 is 0
    }
  }
  std::vector<std::uint32_t> byPlace(vertices.size());
  for (std::uint32_t i = 0; i < byPlace.size(); ++i) byPlace[i] = i;
  std::sort(byPlace.begin(), byPlace.end(), [&](std::uint32_t a, std::uint32_t b) {
    return Less(vertices[a], vertices[b]) || (vertices[a] == vertices[b] && a < b);
  });
  std::vector<std::uint32_t> node(vertices.size());
  std::vector<LonLat> nodes;
  for (std::size_t k = 0; k < byPlace.size(); ++k) {
    if (k == 0 || !(vertices[byPlace[k]] == vertices[byPlace[k - 1]])) {
      nodes.push_back(vertices[byPlace[k]]);
    }
    node[byPlace[k]] = std::uint32_t(nodes.size() - 1);
  }

  std::vector<EdgeSeen> seen;
  std::size_t v = 0;
  std::uint64_t order = 0;
  for (std::uint32_t f = 0; f < features.size(); ++f) {
    for (const Polyline& ring : features[f]) {
      for (std::size_t i = 1; i < ring.size(); ++i) {
        const std::uint32_t a = node[v + i - 1], b = node[v + i];
        if (a != b) seen.push_back({std::min(a, b), std::max(a, b), a, b, f, order++});
      }
      v += ring.size();
    }
  }
  std::sort(seen.begin(), seen.end(), [](const EdgeSeen& x, const EdgeSeen& y) {
    return x.Low != y.Low ? x.Low < y.Low : x.High != y.High ? x.High < y.High : x.Order < y.Order;
  });
  // The edges on two features or more, in the direction and order first met.
  std::vector<std::pair<std::uint64_t, Edge>> kept;
  for (std::size_t i = 0; i < seen.size();) {
    std::size_t j = i + 1;
    bool shared = false;
    for (; j < seen.size() && seen[j].Low == seen[i].Low && seen[j].High == seen[i].High; ++j) {
      shared = shared || seen[j].Feature != seen[i].Feature;
    }
    if (shared) kept.push_back({seen[i].Order, Edge{seen[i].From, seen[i].To}});
    i = j;
  }
  std::sort(kept.begin(), kept.end(),
            [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<Edge> edges;
  edges.reserve(kept.size());
  for (const auto& k : kept) edges.push_back(k.second);

  // The shared edges at each node (compressed rows), in the order the edges were first met.
  std::vector<std::uint32_t> first(nodes.size() + 1, 0), at(edges.size() * 2);
  for (const Edge& e : edges) {
    ++first[e.From + 1];
    ++first[e.To + 1];
  }
  for (std::size_t n = 0; n < nodes.size(); ++n) first[n + 1] += first[n];
  {
    std::vector<std::uint32_t> fill(first.begin(), first.end() - 1);
    for (std::uint32_t i = 0; i < edges.size(); ++i) {
      at[fill[edges[i].From]++] = i;
      at[fill[edges[i].To]++] = i;
    }
  }
  auto degree = [&](std::uint32_t n) { return first[n + 1] - first[n]; };
  // The other shared edge at a node where exactly two meet.
  auto onward = [&](std::uint32_t n, std::uint32_t edge) {
    return at[first[n]] == edge ? at[first[n] + 1] : at[first[n]];
  };
  auto other = [&](const Edge& e, std::uint32_t n) { return e.From == n ? e.To : e.From; };
  // From node along edge, on through nodes where exactly two shared edges meet.
  auto walk = [&](std::uint32_t n, std::uint32_t edge, std::vector<std::uint32_t>& out) {
    while (true) {
      Edge& e = edges[edge];
      e.Used = true;
      n = other(e, n);
      out.push_back(n);
      if (degree(n) != 2) return;
      const std::uint32_t next = onward(n, edge);
      if (edges[next].Used) return;
      edge = next;
    }
  };

  std::vector<Polyline> lines;
  std::vector<std::uint32_t> forward, backward;
  for (std::uint32_t i = 0; i < edges.size(); ++i) {
    if (edges[i].Used) continue;
    const std::uint32_t start = edges[i].From;
    forward.assign(1, start);
    walk(start, i, forward);
    // Back from the start, unless the line closed on itself there.
    backward.clear();
    if (degree(start) == 2) {
      const std::uint32_t back = onward(start, i);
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
