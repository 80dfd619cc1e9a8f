/*
 * Makes the test pictures in three ways: flat shapes through QPainter, a gradient with a ripple
 * worked out pixel by pixel, and a sum of random waves added up in floating point and turned into
 * bytes at the end. No clock or outside seed enters into them. The two writers save a picture as
 * PNG and pass on whether that succeeded.
 */
#include "photo.h"

#include <QColor>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

QImage Photo(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels, and the shapes leave part of the margin unpainted, so the
  // fill is what makes it transparent.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setPen(Qt::NoPen);
  const QRectF inner(width * 0.05, height * 0.05, width * 0.9, height * 0.9);
  painter.fillRect(inner, QColor(120, 180, 235));
  painter.setBrush(QColor(250, 210, 40));
  painter.drawEllipse(QPointF(inner.right() - width * 0.2, inner.top() + height * 0.25), width * 0.1, width * 0.1);
  painter.setBrush(QColor(60, 150, 70));
  // The centre lies at 1.05 of the height, so only the cap from 0.65 down shows; it also runs over
  // part of the left and bottom margins.
  painter.drawEllipse(QPointF(inner.left() + width * 0.3, inner.bottom() + height * 0.1), width * 0.5, height * 0.4);
  painter.setBrush(QColor(200, 30, 40));
  painter.drawRect(QRectF(inner.left() + width * 0.25, inner.top() + height * 0.2, width * 0.15, height * 0.1));
  painter.end();
  return image;
}

bool WritePhoto(const QString& path, int width, int height) { return Photo(width, height).save(path, "PNG"); }

QImage ManyColoursPhoto(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const double ripple = std::sin(x * 0.35) * std::cos(y * 0.29);
      // Red grows from 0 to 255 across and green the same way down; max keeps a side of one pixel
      // from dividing by zero. Blue lies between 0.5 and 254.5 before rounding, so it needs no
      // clamp.
      row[x] = qRgb(x * 255 / std::max(1, width - 1), y * 255 / std::max(1, height - 1),
                    static_cast<int>(std::lround(127.5 + 127 * ripple)));
    }
  }
  return image;
}

bool WriteManyColoursPhoto(const QString& path, int width, int height) {
  return ManyColoursPhoto(width, height).save(path, "PNG");
}

QImage TexturedPhoto(int width, int height) {
  struct Wave {
    double fx, fy, phase[3], strength;
  };
  std::mt19937 random(20260104);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<Wave> waves;
  double total = 0;
  for (int n = 0; n < 160; ++n) {
    // From 1/200 to 0.45 cycles a pixel, evenly on a logarithmic scale.
    const double cycles = 0.005 * std::pow(90.0, unit(random));
    const double direction = 2 * std::numbers::pi * unit(random);
    // Strength falls as frequency rises: 1 at 0.005 cycles a pixel, 1/90 at 0.45.
    Wave wave{cycles * std::cos(direction), cycles * std::sin(direction), {}, 0.005 / cycles};
    // A phase for each channel shifts the same wave differently in red, green and blue, which
    // gives colours rather than greys.
    for (double& phase : wave.phase) phase = 2 * std::numbers::pi * unit(random);
    total += wave.strength;
    waves.push_back(wave);
  }
  // sin(p + q) = sin p cos q + cos p sin q, with p the wave's part across
  // and q its part down, from tables.
  std::vector<double> sum(static_cast<size_t>(width) * height * 3, 0.0);
  std::vector<double> across(static_cast<size_t>(width) * 2);
  // Six numbers a row, a sine and a cosine for each channel, with strength and phase already in
  // them; `across` needs only two a column. Each wave thus costs sines by width plus height, not
  // by width times height.
  std::vector<double> down(static_cast<size_t>(height) * 6);
  for (const Wave& wave : waves) {
    for (int x = 0; x < width; ++x) {
      across[2 * x] = std::sin(2 * std::numbers::pi * wave.fx * x);
      across[2 * x + 1] = std::cos(2 * std::numbers::pi * wave.fx * x);
    }
    for (int y = 0; y < height; ++y) {
      for (int c = 0; c < 3; ++c) {
        down[6 * y + 2 * c] = wave.strength * std::sin(2 * std::numbers::pi * wave.fy * y + wave.phase[c]);
        down[6 * y + 2 * c + 1] = wave.strength * std::cos(2 * std::numbers::pi * wave.fy * y + wave.phase[c]);
      }
    }
    for (int y = 0; y < height; ++y) {
      double* out = sum.data() + static_cast<size_t>(y) * width * 3;
      const double* d = down.data() + 6 * y;
      for (int x = 0; x < width; ++x) {
        for (int c = 0; c < 3; ++c) out[3 * x + c] += across[2 * x] * d[2 * c + 1] + across[2 * x + 1] * d[2 * c];
      }
    }
  }
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    const double* in = sum.data() + static_cast<size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      const auto channel = [&](int c) {
        // No sum can pass `total`, and the doubling stretches the contrast: a quarter of `total`
        // gives 191, while 0.6 of it gives 280.5, which the clamp cuts to 255.
        return std::clamp(static_cast<int>(std::lround(127.5 + 127.5 * 2 * in[3 * x + c] / total)), 0, 255);
      };
      row[x] = qRgb(channel(0), channel(1), channel(2));
    }
  }
  return image;
}
