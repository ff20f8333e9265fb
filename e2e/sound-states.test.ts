// End to end: the page ends in a sound state after what used to leave it stuck: a new scan (the
// top bar's counts), a compared scan below 1,600 px (Changes first, a click on a change shows its
// details), the compared snapshot deleted while shown, and a zoom of the treemap under the pointer.

import { mkdirSync, rmSync, truncateSync, writeFileSync } from 'node:fs'
import { mkdtemp, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import path from 'node:path'
import type { Page } from 'playwright-core'
import { afterAll, beforeAll, expect, it } from 'vitest'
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
  fixture = await mkdtemp(path.join(tmpdir(), 'ovelle-states-'))
  writeFiles(fixture, {
    'media/big.bin': 5 * MB,
    'media/clip.mp4': 3 * MB,
    'media/more/a.bin': 1 * MB,
    'gone/a.txt': 40_000,
    'same/s.txt': 30_000,
  })
  page = await newPage(session.browser)
  await page.goto(session.server.url)
})

afterAll(async () => {
  await rm(fixture, { recursive: true, force: true })
})

const row = (name: string) => page.getByRole('row', { name, exact: true })
const counts = () => page.getByText(/^Subdir: \d+ Subfiles: \d+$/).textContent()

async function scanFolder(target: string, options: { save?: boolean; compare?: boolean } = {}) {
  await page.getByRole('tab', { name: 'Custom Path' }).click()
  await page.getByPlaceholder('Enter custom path...').fill(target)
  if (options.save) await page.getByRole('checkbox', { name: 'Save Snapshot' }).click()
  if (options.compare) {
    await page.getByRole('checkbox', { name: /^Select snapshot / }).first().click()
    await page.getByRole('checkbox', { name: 'Compare Snapshots' }).click()
  }
  await page.getByRole('button', { name: 'Scan' }).click()
  await page.getByRole('button', { name: 'Back to home' }).waitFor()
}

it('shows the new root in the top bar after a new scan, not the folder last pointed at', async () => {
  await scanFolder(fixture, { save: true })
  await row(path.basename(fixture)).click()
  await row('media').hover()
  await expect(counts()).resolves.toBe('Subdir: 1 Subfiles: 2')
  await page.getByRole('button', { name: 'Back to home' }).click()

  await scanFolder(path.join(fixture, 'same'))
  await expect(counts()).resolves.toBe('Subdir: 0 Subfiles: 1')
  await page.getByRole('button', { name: 'Back to home' }).click()
})

it('opens a compared scan on its changes below 1,600 px, and a click on a change shows its details', async () => {
  rmSync(path.join(fixture, 'gone'), { recursive: true })
  truncateSync(path.join(fixture, 'media', 'big.bin'), 8 * MB)
  await scanFolder(fixture, { compare: true })
  const changesTab = page.getByRole('tab', { name: 'Changes' })
  await expect(changesTab.getAttribute('aria-selected')).resolves.toBe('true')

  const grown = page.getByRole('region', { name: 'Changes', exact: true }).getByRole('button').filter({ hasText: 'big.bin' })
  await grown.click()
  await expect(page.getByRole('tab', { name: 'Details' }).getAttribute('aria-selected')).resolves.toBe('true')
  await page.getByRole('region', { name: 'Details' }).getByText(path.join(fixture, 'media', 'big.bin')).waitFor()
  await expect(row('big.bin').getAttribute('aria-selected')).resolves.toBe('true')
})

it('keeps the left panel one width whatever the tab', async () => {
  const table = page.locator('[role="row"][aria-level="1"]')
  const widths: number[] = []
  for (const tab of ['Details', 'Treemap', 'Changes', 'Largest files', 'Details']) {
    await page.getByRole('tab', { name: tab }).click()
    widths.push((await table.boundingBox())!.width)
  }
  expect(new Set(widths).size).toBe(1)
})

it('moves the treemap outline with the pointer’s tile when the map zooms under it', async () => {
  await page.getByRole('tab', { name: 'Treemap' }).click()
  await row(path.basename(fixture)).click()
  const canvas = page.getByRole('img', { name: `Treemap of ${fixture}` })
  await canvas.waitFor()
  const box = (await canvas.boundingBox())!
  // Near the top left corner: inside the largest folder's largest file, big.bin in media.
  await page.mouse.move(box.x + 20, box.y + 40)
  const tooltip = page.getByRole('tooltip')
  await expect(tooltip.textContent()).resolves.toContain(path.join(fixture, 'media'))
  const outline = page.locator('.border-share-bar')
  const before = await outline.boundingBox()

  await page.mouse.dblclick(box.x + 20, box.y + 40)
  await page.getByRole('img', { name: `Treemap of ${path.join(fixture, 'media')}` }).waitFor()
  const after = await outline.boundingBox()
  expect(after).not.toEqual(before)
  // The outline is the tile now under the pointer, which the tooltip names.
  expect(after!.x <= box.x + 20 && box.x + 20 <= after!.x + after!.width).toBe(true)
  expect(after!.y <= box.y + 40 && box.y + 40 <= after!.y + after!.height).toBe(true)
  await expect(tooltip.textContent()).resolves.toContain(path.join(fixture, 'media'))
})

it('falls back to the details when the compared snapshot is deleted while its changes are shown', async () => {
  await page.getByRole('tab', { name: 'Changes' }).click()
  await page.getByRole('button', { name: 'Open settings' }).click()
  const settings = page.getByRole('dialog', { name: 'Settings' })
  await settings.getByRole('checkbox', { name: /^Select snapshot / }).first().click()
  await settings.getByRole('button', { name: 'Delete Selected' }).click()
  await page.getByRole('alertdialog').getByRole('button', { name: 'Delete', exact: true }).click()
  await page.getByRole('alertdialog').waitFor({ state: 'detached' })
  await page.keyboard.press('Escape')
  await settings.waitFor({ state: 'detached' })

  // The next listing finds the snapshot gone and drops the comparison.
  await row('same').click()
  await page.getByRole('tab', { name: 'Changes' }).waitFor({ state: 'detached' })
  await expect(page.getByRole('tab', { name: 'Details' }).getAttribute('aria-selected')).resolves.toBe('true')
  await page.getByRole('region', { name: 'Details' }).getByText(path.join(fixture, 'same')).waitFor()
})
