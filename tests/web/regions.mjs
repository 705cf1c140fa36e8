// Reading a page screenshot by regions: the PNG decoded with Chromium itself (no image library),
// then the share of pixels of a region that are near a colour, or how varied a region is.
export async function decode(page, png) {
  const data = await page.evaluate(async b64 => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    return { width: img.width, height: img.height,
             pixels: Array.from(g.getImageData(0, 0, img.width, img.height).data) };
  }, png.toString('base64'));
  return data;
}

/// Fractions are of the image's width and height: region {x0, y0, x1, y1} in 0..1.
function* pixelsOf(image, r) {
  const x0 = Math.floor(r.x0 * image.width), x1 = Math.ceil(r.x1 * image.width);
  const y0 = Math.floor(r.y0 * image.height), y1 = Math.ceil(r.y1 * image.height);
  for (let y = y0; y < y1; y += 2)
    for (let x = x0; x < x1; x += 2) {
      const i = (y * image.width + x) * 4;
      yield [image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]];
    }
}

export function shareNear(image, region, rgb, tolerance = 12) {
  let n = 0, near = 0;
  for (const p of pixelsOf(image, region)) {
    ++n;
    if (Math.abs(p[0] - rgb[0]) <= tolerance && Math.abs(p[1] - rgb[1]) <= tolerance &&
        Math.abs(p[2] - rgb[2]) <= tolerance) ++near;
  }
  return n ? near / n : 0;
}

/// How many distinct colours (quantised to 16 levels a channel) a region holds.
export function colourCount(image, region) {
  const seen = new Set();
  for (const p of pixelsOf(image, region)) seen.add((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
  return seen.size;
}

/// The share of a region's pixels darker than a level (text on light plates).
export function shareDarker(image, region, level) {
  let n = 0, dark = 0;
  for (const p of pixelsOf(image, region)) {
    ++n;
    if (p[0] + p[1] + p[2] < level * 3) ++dark;
  }
  return n ? dark / n : 0;
}
