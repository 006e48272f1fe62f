// Reads an indexed PNG with at most 8 bits a pixel (as the program writes its pictures) into
// palette indices, with node's zlib: enough for the golden pictures in tests/golden/.
import { readFileSync } from 'node:fs';
import { inflateSync } from 'node:zlib';

// The unfiltered value of byte `i` of `row`, with `previous` the row above (unfiltered) and
// `left` the distance to the byte of the pixel before.
function unfilter(type, row, previous, left) {
  const out = new Uint8Array(row.length);
  for (let i = 0; i < row.length; ++i) {
    const a = i >= left ? out[i - left] : 0;
    const b = previous[i];
    const c = i >= left ? previous[i - left] : 0;
    let predicted = 0;
    if (type === 1) predicted = a;
    else if (type === 2) predicted = b;
    else if (type === 3) predicted = (a + b) >> 1;
    else if (type === 4) {
      const p = a + b - c;
      const [pa, pb, pc] = [Math.abs(p - a), Math.abs(p - b), Math.abs(p - c)];
      predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
    } else if (type !== 0) throw new Error(`unknown PNG filter ${type}`);
    out[i] = (row[i] + predicted) & 0xff;
  }
  return out;
}

// The chunks of the PNG in `file`, a Buffer, as [type, body].
function* chunks(file) {
  for (let at = 8; at < file.length;) {
    const length = file.readUInt32BE(at);
    yield [file.toString('latin1', at + 4, at + 8), file.subarray(at + 8, at + 8 + length)];
    at += 12 + length;
  }
}

// The `height` rows of `stride` bytes that the IDAT bodies `data` hold, unfiltered, with `left`
// the bytes of one pixel.
function unfilteredRows(data, height, stride, left) {
  const raw = inflateSync(Buffer.concat(data));
  const rows = [];
  let previous = new Uint8Array(stride);
  for (let y = 0; y < height; ++y) {
    const start = y * (stride + 1);
    previous = unfilter(raw[start], raw.subarray(start + 1, start + 1 + stride), previous, left);
    rows.push(previous);
  }
  return rows;
}

// { width, height, palette: [[r, g, b], ...], at(x, y) -> palette index } of the PNG at `path`.
export function readIndexedPng(path) {
  const file = readFileSync(path);
  let width = 0;
  let height = 0;
  let depth = 0;
  const palette = [];
  const data = [];
  for (const [type, body] of chunks(file)) {
    if (type === 'IHDR') {
      [width, height, depth] = [body.readUInt32BE(0), body.readUInt32BE(4), body[8]];
      if (body[9] !== 3 || body[12] !== 0) throw new Error(`${path}: not a plain indexed PNG`);
    } else if (type === 'PLTE') {
      for (let i = 0; i + 2 < body.length; i += 3) palette.push([...body.subarray(i, i + 3)]);
    } else if (type === 'IDAT') {
      data.push(body);
    }
  }
  const rows = unfilteredRows(data, height, Math.ceil((width * depth) / 8), 1);
  const perByte = 8 / depth;
  const mask = (1 << depth) - 1;
  const at = (x, y) => {
    const byte = rows[y][Math.floor(x / perByte)];
    return (byte >> (8 - depth * ((x % perByte) + 1))) & mask;
  };
  return { width, height, palette, at };
}

// { width, height, rgba } of an 8-bit truecolour PNG (with or without alpha) in `file`, a
// Buffer: what browsers give as screenshots.
export function decodeRgbaPng(file) {
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  for (const [type, body] of chunks(file)) {
    if (type === 'IHDR') {
      [width, height] = [body.readUInt32BE(0), body.readUInt32BE(4)];
      if (body[8] !== 8 || ![2, 6].includes(body[9]) || body[12] !== 0) {
        throw new Error('not an 8-bit truecolour PNG');
      }
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      data.push(body);
    }
  }
  const rows = unfilteredRows(data, height, width * channels, channels);
  const rgba = new Uint8Array(width * height * 4);
  rows.forEach((row, y) => {
    for (let x = 0; x < width; ++x) {
      for (let c = 0; c < 3; ++c) rgba[(y * width + x) * 4 + c] = row[x * channels + c];
      rgba[(y * width + x) * 4 + 3] = 255;
    }
  });
  return { width, height, rgba };
}
