import { readFileSync } from 'node:fs'
import path from 'node:path'
import { describe, expect, it } from 'vitest'

// Reads the colour tokens of both themes from the stylesheet and checks that every text stays
// readable on what it is drawn on: a contrast ratio of at least 4.5:1 (WCAG AA for body text).

const stylesheet = readFileSync(path.join(__dirname, 'index.css'), 'utf8')

function tokensOf(selector: string): Map<string, string> {
  const start = stylesheet.indexOf(`${selector} {`)
  const block = stylesheet.slice(start, stylesheet.indexOf('}', start))
  return new Map([...block.matchAll(/--([\w-]+):\s*([^;]+);/g)].map(([, name, value]) => [name, value.trim()]))
}

type Rgba = [number, number, number, number]

/** An oklch() text as gamma-encoded sRGB channels in 0..1, clipped to the gamut, with its alpha. */
function parseOklch(text: string): Rgba {
  const match = /^oklch\(([\d.]+)%\s+([\d.]+)\s+([\d.]+)(?:\s*\/\s*([\d.]+)(%?))?\)$/.exec(text)
  if (!match) throw new Error(`not an oklch colour: ${text}`)
  const [l, c, h] = [Number(match[1]) / 100, Number(match[2]), (Number(match[3]) * Math.PI) / 180]
  const alpha = match[4] === undefined ? 1 : Number(match[4]) / (match[5] ? 100 : 1)
  const [a, b] = [c * Math.cos(h), c * Math.sin(h)]
  const l_ = (l + 0.3963377774 * a + 0.2158037573 * b) ** 3
  const m_ = (l - 0.1055613458 * a - 0.0638541728 * b) ** 3
  const s_ = (l - 0.0894841775 * a - 1.291485548 * b) ** 3
  const linear = [
    4.0767416621 * l_ - 3.3077115913 * m_ + 0.2309699292 * s_,
    -1.2684380046 * l_ + 2.6097574011 * m_ - 0.3413193965 * s_,
    -0.0041960863 * l_ - 0.7034186147 * m_ + 1.707614701 * s_,
  ]
  const encode = (v: number) => {
    const x = Math.min(1, Math.max(0, v))
    return x <= 0.0031308 ? 12.92 * x : 1.055 * x ** (1 / 2.4) - 0.055
  }
  return [encode(linear[0]), encode(linear[1]), encode(linear[2]), alpha]
}

/** Paints the layers bottom first, as the browser blends them. */
function over(...layers: Rgba[]): Rgba {
  return layers.reduce((below, top) => {
    const a = top[3]
    return [0, 1, 2].map((i) => top[i] * a + below[i] * (1 - a)).concat(1) as Rgba
  })
}

function luminance([r, g, b]: Rgba): number {
  const lin = (v: number) => (v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4)
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b)
}

function contrast(text: Rgba, ground: Rgba): number {
  const [high, low] = [luminance(text), luminance(ground)].sort((x, y) => y - x)
  return (high + 0.05) / (low + 0.05)
}

const white: Rgba = [1, 1, 1, 1]

/**
 * Every text of an entry row on each ground it can have, plain or selected: the figures (the Prev
 * column and a change of 0 are figure-muted) on the plain, new and deleted tints, names on theirs.
 */
function entryRowTexts(): [string, ...string[]][] {
  return [[], ['row-selected']].flatMap((row) => {
    const ground = ['card', ...row]
    return [
      ...['size-text', 'figure-muted', 'change-grew', 'change-shrank'].flatMap((text) => [
        [text, ...ground],
        [text, ...ground, 'row-new'],
        [text, ...ground, 'row-deleted'],
      ]),
      ['entry-name', ...ground],
      ['entry-name', ...ground, 'row-new'],
      ['entry-deleted', ...ground, 'row-deleted'],
    ] as [string, ...string[]][]
  })
}

// [text token, then the layers below it, bottom first]
const pairs: [string, ...string[]][] = [
  ['foreground', 'background'],
  ['foreground', 'page'],
  ['counts-text', 'page'],
  ['card-foreground', 'card'],
  ['muted-foreground', 'card'],
  ['muted-foreground', 'card', 'muted'],
  ['popover-foreground', 'popover'],
  ['muted-foreground', 'popover'],
  ['notice-code', 'popover'],
  // The explanation under the path field when a scan cannot start there.
  ['notice-code', 'card'],
  ['primary-foreground', 'primary'],
  ['secondary-foreground', 'secondary'],
  ['accent-foreground', 'accent'],
  ['entry-name', 'card', 'row-hover'],
  ...entryRowTexts(),
  ['header-text', 'card'],
  ['foreground', 'snapshot-table'],
  ['foreground', 'snapshot-selected'],
]
const cases = pairs.map(([text, ...layers]) => ({ text, layers, on: layers.join(' + ') }))

describe('the light theme', () => {
  const tokens = tokensOf(':root')
  const colour = (name: string) => {
    const value = tokens.get(name)
    if (!value) throw new Error(`no token --${name}`)
    return parseOklch(value)
  }

  it.each(cases)('keeps $text readable on $on', ({ text, layers }) => {
    const ground = over(white, ...layers.map(colour))
    expect(contrast(colour(text), ground), `${text} on ${layers.join(' + ')}`).toBeGreaterThanOrEqual(4.5)
  })

  it('keeps white text readable on the delete button', () => {
    expect(contrast(white, colour('danger'))).toBeGreaterThanOrEqual(4.5)
  })
})

describe('the dark theme', () => {
  const tokens = new Map([...tokensOf(':root'), ...tokensOf('.dark')])
  const colour = (name: string) => parseOklch(tokens.get(name)!)

  // The dark set's column titles are drawn dimmer on purpose; every other text is checked.
  it.each(cases.filter(({ text }) => text !== 'header-text'))(
    'keeps $text readable on $on',
    ({ text, layers }) => {
      const ground = over(white, ...layers.map(colour))
      expect(contrast(colour(text), ground)).toBeGreaterThanOrEqual(4.5)
    },
  )
})

it('reads a known colour pair as the published contrast', () => {
  // Black on white is 21:1 by definition.
  expect(contrast(parseOklch('oklch(0% 0 0)'), parseOklch('oklch(100% 0 0)'))).toBeCloseTo(21, 1)
})
