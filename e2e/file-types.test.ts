// End to end: the File types view counts the scanned folder's types, largest first, and lists the
// largest files of a type picked.

import { mkdirSync, writeFileSync } from 'node:fs'
import { mkdtemp, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import path from 'node:path'
import type { Browser, Page } from 'playwright-core'
import { afterAll, beforeAll, expect, it } from 'vitest'
import { launchBrowser, newPage, startServer, type OvelleServer } from './harness'
import { nextTreemap } from './treemap-answer'

let server: OvelleServer
let browser: Browser
let page: Page
let fixture: string

beforeAll(async () => {
  fixture = await mkdtemp(path.join(tmpdir(), 'ovelle-types-'))
  // Many small text files, fewer but larger images: the largest type is not the most numerous.
  const files: Record<string, number> = { 'photos/a.JPG': 30000, 'photos/b.jpg': 20000, 'bin/tool': 8000 }
  for (let i = 0; i < 12; ++i) files[`notes/n${i}.txt`] = 1000
  for (const [relative, length] of Object.entries(files)) {
    mkdirSync(path.dirname(path.join(fixture, relative)), { recursive: true })
    writeFileSync(path.join(fixture, relative), Buffer.alloc(length, 'x'))
  }
  server = await startServer()
  browser = await launchBrowser()
  page = await newPage(browser)
  await page.route('**/ipc/retreive_disks', (route) => route.fulfill({ json: { ok: [{ name: `${fixture}/`, desc: 'Fixture disk' }] } }))
  await page.goto(server.url)
  await page.getByText('Start Snapshot').waitFor()
  await page.getByRole('combobox', { name: 'Disk' }).click()
  await page.getByRole('option', { name: 'Fixture disk' }).click()
  await page.getByRole('button', { name: 'Scan', exact: true }).click()
  await page.getByRole('button', { name: 'Back to home' }).waitFor()
})

afterAll(async () => {
  await browser?.close()
  await server?.stop()
  await rm(fixture, { recursive: true, force: true })
})

async function shot(name: string) {
  if (process.env.OVELLE_SHOTS) await page.screenshot({ path: path.join(process.env.OVELLE_SHOTS, name) })
}

it('lists the largest type first and the largest files of a picked type', async () => {
  await page.getByRole('tab', { name: 'File types' }).click()
  const view = page.getByRole('region', { name: 'File types' })
  const rows = view.getByRole('row')
  await rows.nth(1).waitFor()
  const cells = async (n: number) => (await rows.nth(n).getByRole('cell').allTextContents()).map((t) => t.trim())
  expect(await cells(1)).toEqual(['.jpg', '48.83 KB', '2', '71.4 %'])
  expect((await cells(2))[0]).toBe('.txt')
  expect((await cells(3))[0]).toBe('no extension')

  // Sorted by count, the twelve notes come first.
  await view.getByRole('button', { name: 'Files' }).click()
  expect((await cells(1))[0]).toBe('.txt')

  await rows.filter({ hasText: '.jpg' }).click()
  const largest = page.getByRole('region', { name: 'Largest .jpg files' })
  await largest.getByRole('button').nth(1).waitFor()
  expect(await largest.getByRole('button').allTextContents()).toEqual(['a.JPG29.3 KB', 'b.jpg19.53 KB'])
  await shot('file-types.png')
})

it('lights the picked type on the treemap and dims the rest, until the pick is cleared', async () => {
  // The .jpg type is still picked from above.
  const highlighted = nextTreemap(page, (args) => args.highlightType === '.jpg')
  await page.getByRole('tab', { name: 'Treemap' }).click()
  const layout = await highlighted
  const OF_TYPE = 16
  const flagged = layout.names.filter((_, i) => (layout.flags[i] & OF_TYPE) !== 0)
  expect(flagged.sort()).toEqual(['a.JPG', 'b.jpg'])
  await page.getByText('Highlighted: .jpg').waitFor()

  const canvas = page.locator('section[aria-label="Treemap"] canvas')
  // Near a tile's lower right corner: inside its face, away from its label.
  const inside = (name: string) => {
    const i = layout.names.indexOf(name)
    const [x1, y1] = layout.rects.slice(4 * i + 2, 4 * i + 4)
    return { x: x1 - 3, y: y1 - 3 }
  }
  // The sum of a pixel's red, green and blue on the canvas.
  const brightness = (at: { x: number; y: number }) =>
    canvas.evaluate((element: HTMLCanvasElement, { x, y }) => {
      const [r, g, b] = element.getContext('2d')!.getImageData(x, y, 1, 1).data
      return r + g + b
    }, at)
  const photo = inside('a.JPG')
  const note = inside('n0.txt')
  await expect.poll(() => canvas.getAttribute('data-tiles')).toBe(String(layout.names.length))
  const photoLit = await brightness(photo)
  const noteDimmed = await brightness(note)
  await shot('treemap-type-highlight.png')

  await page.getByRole('button', { name: 'Clear the .jpg highlight' }).click()
  await page.getByText('Highlighted: .jpg').waitFor({ state: 'detached' })
  // Back to plain colours: the note as bright as a file face, the photo as it was.
  await expect.poll(() => brightness(note)).toBeGreaterThan(2 * noteDimmed)
  expect(await brightness(photo)).toBe(photoLit)
})
