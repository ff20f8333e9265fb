// End to end: the treemap, the Changes panel and Largest files after a compared folder scan,
// and a saved snapshot opened for browsing.

import { mkdirSync, rmSync, truncateSync, writeFileSync } from 'node:fs'
import { mkdtemp, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import path from 'node:path'
import type { Page } from 'playwright-core'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { newPage, useSession } from './harness'

const session = useSession()
let page: Page
let fixture: string
const MB = 1024 * 1024

/** Files of the given lengths below root (sparse: nothing is written); folders are made on the way. */
function writeFiles(root: string, files: Record<string, number>) {
  for (const [relative, length] of Object.entries(files)) {
    const file = path.join(root, relative)
    mkdirSync(path.dirname(file), { recursive: true })
    writeFileSync(file, '')
    truncateSync(file, length)
  }
}

beforeAll(async () => {
  fixture = await mkdtemp(path.join(tmpdir(), 'ovelle-changes-'))
  writeFiles(fixture, {
    'media/big.bin': 5 * MB,
    'media/clip.mp4': 3 * MB,
    'gone/a.txt': 40_000,
    'gone/b.txt': 20_000,
    'gone/inner/c.txt': 10_000,
    'same/s.txt': 30_000,
    'notes.txt': 2_000,
  })
  page = await newPage(session.browser)
  await page.goto(session.server.url)
})

afterAll(async () => {
  await rm(fixture, { recursive: true, force: true })
})

const row = (name: string) => page.getByRole('row', { name, exact: true })
const rowNames = () =>
  page.locator('[role="row"][aria-level]').evaluateAll((rows) => rows.map((element) => element.getAttribute('aria-label')))
const panel = (name: string) => page.getByRole('region', { name, exact: true })

async function scanFolder(options: { save: boolean; compare: boolean }) {
  await page.getByRole('tab', { name: 'Custom Path' }).click()
  await page.getByPlaceholder('Enter custom path...').fill(fixture)
  if (options.save) await page.getByRole('checkbox', { name: 'Save Snapshot' }).click()
  if (options.compare) await page.getByRole('checkbox', { name: 'Compare Snapshots' }).click()
  await page.getByRole('button', { name: 'Scan' }).click()
  await page.getByRole('button', { name: 'Back to home' }).waitFor()
}

/** Opens the Changes tab and checks its first item is big.bin, grown by 200 MB; answers the items. */
async function openChangesWithGrownFileFirst() {
  await page.getByRole('tab', { name: 'Changes' }).click()
  const items = panel('Changes').getByRole('button')
  await items.first().waitFor()
  const first = await items.first().textContent()
  expect(first).toContain(path.join(fixture, 'media', 'big.bin'))
  expect(first).toContain('+200 MB')
  return items
}

describe('a folder scan compared with its saved snapshot', () => {
  it('saves a folder scan, listed on the home page with its root', async () => {
    await scanFolder({ save: true, compare: false })
    await page.getByRole('button', { name: 'Back to home' }).click()
    await page.getByRole('cell', { name: fixture, exact: true }).waitFor()
  })

  it('lists the grown file first and the deleted folder by name in the Changes panel', async () => {
    truncateSync(path.join(fixture, 'media/big.bin'), 205 * MB)
    rmSync(path.join(fixture, 'gone'), { recursive: true })
    await page.getByRole('checkbox', { name: /^Select snapshot / }).first().click()
    await scanFolder({ save: false, compare: true })

    const items = await openChangesWithGrownFileFirst()
    await expect(panel('Changes').getByText(/^\+\d.* since \d{4}-\d\d-\d\d: .*1 grown.*1 deleted/).isVisible()).resolves.toBe(true)
    await expect(items.filter({ hasText: path.join(fixture, 'gone') }).count()).resolves.toBe(1)
  })

  it('selects the deleted folder in the table when its change is clicked, and opens it', async () => {
    await panel('Changes').getByRole('button').filter({ hasText: path.join(fixture, 'gone') }).click()
    await expect(row('gone').getAttribute('aria-selected')).resolves.toBe('true')
    await expect(row('gone').getByRole('img', { name: 'deleted' }).isVisible()).resolves.toBe(true)

    await row('gone').click()
    await row('a.txt').waitFor()
    const names = await rowNames()
    expect(names.slice(names.indexOf('gone') + 1, names.indexOf('gone') + 4)).toEqual(['inner', 'a.txt', 'b.txt'])
  })

  it('hides unchanged rows with "Changed only"', async () => {
    await row('same').waitFor()
    await page.getByRole('switch', { name: 'Changed only' }).click()
    await row('same').waitFor({ state: 'detached' })
    expect(await rowNames()).toContain('media')
    await page.getByRole('switch', { name: 'Changed only' }).click()
    await row('same').waitFor()
  })

  it('draws the treemap by change, and a click on a tile selects its row', async () => {
    await row((await rowNames())[0]!).click()
    await page.getByRole('tab', { name: 'Treemap' }).click()
    const canvas = panel('Treemap').locator('canvas')
    await expect.poll(() => canvas.getAttribute('data-tiles')).not.toBeNull()
    // media with big.bin and clip.mp4 inside; the other entries together are under a pixel.
    expect(Number(await canvas.getAttribute('data-tiles'))).toBeGreaterThanOrEqual(3)
    await expect(panel('Treemap').getByRole('group', { name: 'Treemap legend' }).getByText('Deleted').isVisible()).resolves.toBe(true)

    // The largest tile, big.bin inside media, fills the top left corner below media's name strip.
    await canvas.click({ position: { x: 12, y: 24 } })
    await expect.poll(() => row('big.bin').getAttribute('aria-selected')).toBe('true')
  })

  it('opens a folder of the treemap by a double click, and goes back up by its path', async () => {
    const canvas = panel('Treemap').locator('canvas')
    // A double click on a file opens the folder around it.
    await canvas.dblclick({ position: { x: 12, y: 24 } })
    await expect.poll(() => canvas.getAttribute('data-root')).toBe(path.join(fixture, 'media'))
    const trail = page.getByRole('navigation', { name: 'Treemap path' })
    await expect(trail.getByText('media', { exact: true }).getAttribute('aria-current')).resolves.toBe('location')

    await trail.getByRole('button', { name: path.basename(fixture), exact: true }).click()
    await expect.poll(() => canvas.getAttribute('data-root')).toBe(fixture)
  })

  it('says a deleted folder holds no files under "Largest files", without a failure', async () => {
    await row('gone').click()
    await page.getByRole('tab', { name: 'Largest files' }).click()
    await panel('Largest files').getByText(/was deleted since the snapshot/).waitFor()
    await expect(page.getByRole('button', { name: /^Toggle notifications/ }).textContent()).resolves.toBe('Toggle notifications')
  })

  it('lists the largest file first under "Largest files"', async () => {
    await row((await rowNames())[0]!).click()
    await page.getByRole('tab', { name: 'Largest files' }).click()
    const files = panel('Largest files').getByRole('button')
    await files.first().waitFor()
    expect(await files.first().textContent()).toContain('big.bin')
    expect(await files.nth(1).textContent()).toContain('clip.mp4')
  })
})

describe('a saved folder snapshot opened for browsing', () => {
  it('opens the snapshot and browses it', async () => {
    await page.getByRole('button', { name: 'Back to home' }).click()
    await page.getByRole('button', { name: /^Open snapshot / }).first().click()
    await page.getByRole('button', { name: 'Back to home' }).waitFor()
    const [rootName] = await rowNames()
    await row(rootName!).click()
    // Saved before "gone" was deleted: the snapshot still has it, as a plain folder.
    await row('gone').click()
    await row('a.txt').waitFor()
    await expect(row('gone').getByRole('img', { name: 'deleted' }).count()).resolves.toBe(0)
  })

  it('opens the newer of two snapshots compared with the older, and lists the changes between them', async () => {
    await page.getByRole('button', { name: 'Back to home' }).click()
    await scanFolder({ save: true, compare: false })
    await page.getByRole('button', { name: 'Back to home' }).click()
    const stems = await page
      .getByRole('checkbox', { name: /^Select snapshot / })
      .evaluateAll((boxes) => boxes.map((box) => box.getAttribute('aria-label')!.replace('Select snapshot ', '')))
    expect(stems).toHaveLength(2)
    // Both may be saved within one minute: the older is the smaller one, from before big.bin grew.
    const [older, newer] = stems.sort((a, b) => Number(a.split('_').at(-1)) - Number(b.split('_').at(-1)))

    await page.getByRole('checkbox', { name: `Select snapshot ${older}` }).click()
    await page.getByRole('button', { name: `Open snapshot ${newer}` }).click()
    await page.getByRole('button', { name: 'Back to home' }).waitFor()
    const items = await openChangesWithGrownFileFirst()
    await expect(items.filter({ hasText: path.join(fixture, 'gone') }).count()).resolves.toBe(1)
  })
})
