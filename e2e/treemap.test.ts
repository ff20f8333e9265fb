// End to end: the treemap down to every file, laid out by the backend: a file deep down is named
// on hover, selected by a click, and reached from the keyboard with its menu.

import { mkdirSync, truncateSync, writeFileSync } from 'node:fs'
import { mkdtemp, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import path from 'node:path'
import type { Browser, Page } from 'playwright-core'
import { afterAll, beforeAll, expect, it } from 'vitest'
import { launchBrowser, newPage, startServer, type OvelleServer } from './harness'
import { nextTreemap, type TreemapLayout as Layout } from './treemap-answer'

let server: OvelleServer
let browser: Browser
let page: Page
let fixture: string
const MB = 1024 * 1024

beforeAll(async () => {
  fixture = await mkdtemp(path.join(tmpdir(), 'ovelle-treemap-'))
  const files: Record<string, number> = {
    'srv/data/cache/blobs/deep.pack': 40 * MB,
    'srv/data/cache/blobs/small.pack': 2 * MB,
    'srv/data/other.bin': 8 * MB,
    'docs/report.pdf': 6 * MB,
  }
  // Many small files beside: the deep one is not among the root's largest children.
  for (let i = 0; i < 300; i++) files[`misc/m${i % 10}/note${i}.txt`] = 20_000 + i * 100
  for (const [relative, length] of Object.entries(files)) {
    mkdirSync(path.dirname(path.join(fixture, relative)), { recursive: true })
    writeFileSync(path.join(fixture, relative), '')
    truncateSync(path.join(fixture, relative), length)
  }
  server = await startServer()
  browser = await launchBrowser()
  page = await newPage(browser)
  await page.goto(server.url)
  await page.getByRole('tab', { name: 'Custom Path' }).click()
  await page.getByPlaceholder('Enter custom path...').fill(fixture)
  await page.getByRole('button', { name: 'Scan' }).click()
  await page.getByRole('button', { name: 'Back to home' }).waitFor()
})

afterAll(async () => {
  await browser?.close()
  await server?.stop()
  await rm(fixture, { recursive: true, force: true })
})

const tilePath = (layout: Layout, i: number) => {
  const words: string[] = []
  for (let at = i; at >= 0; at = layout.parents[at]) words.unshift(layout.names[at])
  return words.join('/')
}

let rootMap: { layout: Layout; canvas: ReturnType<Page['getByRole']> } | undefined

/** The root's map as the page received it, and the canvas it is drawn on; opened once. */
async function openRootMap() {
  if (rootMap) return rootMap
  const answer = nextTreemap(page)
  await page.getByRole('row', { name: path.basename(fixture), exact: true }).click()
  await page.getByRole('tab', { name: 'Treemap' }).click()
  const layout = await answer
  const canvas = page.getByRole('img', { name: `Treemap of ${fixture}` })
  await expect.poll(() => canvas.getAttribute('data-tiles')).toBe(String(layout.count))
  rootMap = { layout, canvas }
  return rootMap
}

it('names the largest deep file in the tooltip over the centre of its tile, and a click selects its row', async () => {
  const { layout, canvas } = await openRootMap()
  const deep = layout.names.findIndex((name, i) => name === 'deep.pack' && tilePath(layout, i) === 'srv/data/cache/blobs/deep.pack')
  expect(deep).toBeGreaterThanOrEqual(0)
  expect(layout.depths[deep]).toBe(4)
  const [x0, y0, x1, y1] = layout.rects.slice(4 * deep, 4 * deep + 4)
  const box = (await canvas.boundingBox())!
  const centre = { x: box.x + (x0 + x1) / 2, y: box.y + (y0 + y1) / 2 }

  await page.mouse.move(centre.x, centre.y)
  const tooltip = page.getByRole('tooltip')
  await expect.poll(() => tooltip.textContent()).toContain(path.join(fixture, 'srv/data/cache/blobs/deep.pack'))

  await page.mouse.click(centre.x, centre.y)
  await expect.poll(() => page.getByRole('row', { name: 'deep.pack', exact: true }).getAttribute('aria-selected')).toBe('true')
})

it('names a tile too small for a label, whose name came after the map, on hover and click', async () => {
  const { layout, canvas } = await openRootMap()
  const small = layout.names.findIndex((name, i) => name.startsWith('note') && !layout.leanNamed.includes(i))
  expect(small).toBeGreaterThanOrEqual(0)
  const [x0, y0, x1, y1] = layout.rects.slice(4 * small, 4 * small + 4)
  const box = (await canvas.boundingBox())!
  const centre = { x: box.x + (x0 + x1) / 2, y: box.y + (y0 + y1) / 2 }
  await page.mouse.move(centre.x, centre.y)
  await expect.poll(() => page.getByRole('tooltip').textContent()).toContain(path.join(fixture, tilePath(layout, small)))
  await page.mouse.click(centre.x, centre.y)
  await expect.poll(() => page.getByRole('row', { name: layout.names[small], exact: true }).getAttribute('aria-selected')).toBe('true')
})

it('moves between tiles with the keys and opens the menu of the tile reached, without the pointer', async () => {
  const { layout, canvas } = await openRootMap()
  await page.mouse.move(0, 0)
  await canvas.focus()
  // The first key lands on the selected entry's tile, or the largest; the next moves to its sibling.
  await page.keyboard.press('Home')
  await page.keyboard.press('ArrowRight')
  const second = layout.parents.indexOf(-1, layout.parents.indexOf(-1) + 1)
  const name = layout.names[second]
  await expect.poll(() => page.getByRole('row', { name, exact: true }).getAttribute('aria-selected')).toBe('true')

  await page.keyboard.press('Shift+F10')
  const menu = page.getByRole('menu', { name: 'Entry actions' })
  await menu.waitFor()
  await expect(menu.textContent()).resolves.toContain(name)
  await page.keyboard.press('Escape')
  await menu.waitFor({ state: 'detached' })
})
