// Saving, comparing and browsing snapshots from the results, as a person does it, on a real folder.

import { mkdirSync, readdirSync, renameSync, rmSync, writeFileSync } from 'node:fs'
import { mkdtemp, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import path from 'node:path'
import type { Page } from 'playwright-core'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { newPage, snapshotFolder, useSession } from './harness'

const session = useSession()
let page: Page
let fixture: string

const MB = 1024 * 1024

/** Yesterday at 09:00: its stamp in a snapshot name, and how the page writes it. */
const yesterday = (() => {
  const at = new Date(Date.now() - 24 * 3600 * 1000)
  at.setHours(9, 0, 0, 0)
  const two = (n: number) => String(n).padStart(2, '0')
  const month = at.toLocaleString('en-US', { month: 'short' })
  const year = at.getFullYear() === new Date().getFullYear() ? '' : ` ${at.getFullYear()}`
  return { stamp: `${at.getFullYear()}${two(at.getMonth() + 1)}${two(at.getDate())}0900`, text: `${at.getDate()} ${month}${year} 09:00` }
})()

beforeAll(async () => {
  fixture = await mkdtemp(path.join(tmpdir(), 'ovelle-history-'))
  mkdirSync(path.join(fixture, 'old'))
  mkdirSync(path.join(fixture, 'keep'))
  writeFileSync(path.join(fixture, 'grows.bin'), Buffer.alloc(1 * MB))
  writeFileSync(path.join(fixture, 'old', 'gone.bin'), Buffer.alloc(2 * MB))
  writeFileSync(path.join(fixture, 'keep', 'same.bin'), Buffer.alloc(3 * MB))
  page = await newPage(session.browser)
  await page.goto(session.server.url)
})

afterAll(async () => {
  await rm(fixture, { recursive: true, force: true })
})

/** Calls a command the page does not send itself, with the page's own token. */
function invoke<T>(name: string, args: object = {}): Promise<T> {
  return page.evaluate(
    async ([name, args]) => {
      const token = sessionStorage.getItem('ovelle-token') ?? ''
      const answer = await fetch(`/ipc/${encodeURIComponent(name as string)}`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'X-Ovelle-Token': token },
        body: JSON.stringify(args),
      })
      return ((await answer.json()) as { ok: unknown }).ok
    },
    [name, args] as const,
  ) as Promise<T>
}

const walks = async () => (await invoke<{ walks: number }>('get_scan_counts')).walks
const line = () => page.getByTestId('shown-tree-line').textContent()
const comparedLine = () => page.getByTestId('compared-line').textContent()
const snapshotFiles = () => readdirSync(snapshotFolder(session.server)).filter((name) => name.endsWith('.db'))
/** The figures of a row of the table: name, size, previous size, change (a minus sign when it shrank). */
const rowCells = async (name: string) =>
  (await page.getByRole('row', { name, exact: true }).getByRole('gridcell').allTextContents()).slice(0, 4)

async function scanTyped(typed: string) {
  await page.getByRole('tab', { name: 'Custom Path' }).click()
  await page.getByPlaceholder('Enter custom path...').fill(typed)
  await page.getByRole('button', { name: 'Scan' }).click()
  await page.getByRole('button', { name: 'Back to home' }).waitFor()
}

/** Opens the root's row, which every newly installed tree shows closed. */
async function openRoot() {
  const root = page.getByRole('row', { name: path.basename(fixture), exact: true })
  if ((await root.getAttribute('aria-expanded')) !== 'true') await root.click()
}

async function expectGrowthShown() {
  await openRoot()
  await expect.poll(() => rowCells('grows.bin')).toEqual(['grows.bin', '5 MB', '1 MB', '4 MB'])
  await page.getByRole('tab', { name: 'Changes' }).click()
  const first = page.getByRole('region', { name: 'Changes', exact: true }).getByRole('button').first()
  await first.waitFor()
  expect(await first.textContent()).toContain('+4 MB')
}

describe('history driven from the results', () => {
  let olderStem = ''

  it('scans a folder typed with a trailing separator and saves it from the explorer', async () => {
    await scanTyped(fixture + '/')
    expect(await line()).toMatch(new RegExp(`^Scan of ${fixture}, \\d+ \\w{3} \\d\\d:\\d\\d$`))
    await page.getByRole('button', { name: 'Save snapshot' }).click()
    const notice = page.getByRole('status').filter({ hasText: 'Saved snapshot' })
    await notice.waitFor()
    expect(snapshotFiles()).toHaveLength(1)
    const stem = snapshotFiles()[0].replace(/\.db$/, '')
    expect(await notice.textContent()).toContain(stem)
    expect(await page.getByRole('button', { name: 'Saved' }).isDisabled()).toBe(true)
    // Saved yesterday: the history then has a clear older and newer side.
    olderStem = stem.replace(/_(\d{12})_/, `_${yesterday.stamp}_`)
    renameSync(path.join(snapshotFolder(session.server), `${stem}.db`), path.join(snapshotFolder(session.server), `${olderStem}.db`))
  })

  it('keeps the typed path, scans again and compares with the saved snapshot without walking again', async () => {
    writeFileSync(path.join(fixture, 'grows.bin'), Buffer.alloc(5 * MB))
    rmSync(path.join(fixture, 'old'), { recursive: true })
    await page.getByRole('button', { name: 'Back to home' }).click()
    await page.getByRole('tab', { name: 'Custom Path' }).click()
    expect(await page.getByPlaceholder('Enter custom path...').inputValue()).toBe(fixture + '/')
    await page.getByRole('button', { name: 'Scan' }).click()
    await page.getByRole('button', { name: 'Back to home' }).waitFor()
    const walksAfterScan = await walks()
    expect(walksAfterScan).toBe(2)

    await page.getByRole('button', { name: 'Compare with' }).click()
    const items = page.getByRole('menuitem')
    expect(await items.count()).toBe(1)
    expect(await items.first().textContent()).toMatch(new RegExp(`^${yesterday.text}(yesterday|\\d+ hours ago)6 MB$`))
    await items.first().click()
    await page.getByTestId('compared-line').waitFor()
    expect(await comparedLine()).toMatch(new RegExp(`^Compared with the snapshot of ${yesterday.text} \\((yesterday|\\d+ hours ago)\\)$`))
    await expectGrowthShown()
    expect(await walks()).toBe(walksAfterScan)
    await expect.poll(() => rowCells('old')).toEqual(['old', '0 B', '2 MB', '-2 MB'])

    await page.getByRole('button', { name: 'Stop comparing' }).click()
    await expect.poll(() => page.getByTestId('compared-line').count()).toBe(0)
    await openRoot()
    await expect.poll(() => rowCells('grows.bin')).toEqual(['grows.bin', '5 MB', '-', '-'])
    await page.getByRole('button', { name: 'Save snapshot' }).click()
    await page.getByRole('status').filter({ hasText: 'Saved snapshot' }).waitFor()
  })

  it('lists snapshots newest first and compares two forward in either order', async () => {
    await page.getByRole('button', { name: 'Back to home' }).click()
    const rows = page.locator('tr[data-stem]')
    await expect.poll(() => rows.count()).toBe(2)
    const stems = await rows.evaluateAll((all) => all.map((row) => row.getAttribute('data-stem')))
    expect(stems[1]).toBe(olderStem)
    const newerStem = stems[0]!

    for (const [from, to] of [
      [olderStem, newerStem],
      [newerStem, olderStem],
    ]) {
      await page.getByRole('button', { name: `From snapshot ${from}` }).click()
      await page.getByRole('button', { name: `To snapshot ${to}` }).click()
      // The older is the base whichever was picked as From.
      await page.getByRole('button', { name: new RegExp(`^Compare ${yesterday.text} with `) }).click()
      await page.getByTestId('compared-line').waitFor()
      expect(await line()).toMatch(new RegExp(`^Snapshot of ${fixture}, `))
      expect(await comparedLine()).toMatch(new RegExp(`^Compared with the snapshot of ${yesterday.text} `))
      await expectGrowthShown()
      await page.getByRole('button', { name: 'Back to home' }).click()
    }
  })

  it('says "Snapshot of" for an opened snapshot', async () => {
    await page.getByRole('button', { name: `Open snapshot ${olderStem}` }).click()
    await page.getByRole('button', { name: 'Back to home' }).waitFor()
    expect(await line()).toBe(`Snapshot of ${fixture}, ${yesterday.text}`)
  })
})
