// Growth and the disk's fill from a series of snapshots: real scans saved by the command line and
// moved back in time, and a series of the whole disk written as the snapshot format lays it out.

import { execFileSync } from 'node:child_process'
import { mkdirSync, writeFileSync } from 'node:fs'
import { mkdtemp, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import path from 'node:path'
import type { Page } from 'playwright-core'
import { afterAll, beforeAll, expect, it } from 'vitest'
import { newPage, ovelleBinary, snapshotFolder, useSession } from './harness'

const session = useSession()
let page: Page
let fixture: string

const MB = 1024 * 1024
const DAYS = 5

/** Moves a saved snapshot DAYS_BACK days back: the time its scan ended and the time in its name. */
const moveBack = `
import os, sqlite3, sys, time
folder, stem, days_back = sys.argv[1], sys.argv[2], float(sys.argv[3])
at = time.time() - days_back * 86400 - 3600
con = sqlite3.connect(os.path.join(folder, stem + '.db'))
con.execute('UPDATE snapshot_info SET scan_finished = ?', (int(at) * 1000000000,))
con.commit(); con.close()
letter, _, size = stem.split('_')
os.rename(os.path.join(folder, stem + '.db'), os.path.join(folder, '_'.join([letter, time.strftime('%Y%m%d%H%M', time.localtime(at)), size]) + '.db'))
`

/**
 * Snapshots of the disk "/", one a day, its size growing 1 GB a day: only the root's row and the
 * info record, which is all a forecast reads (a real scan of "/" would take minutes).
 */
const diskSeries = `
import ctypes, os, sqlite3, sys, time
folder, days = sys.argv[1], int(sys.argv[2])
xxhash = ctypes.CDLL('libxxhash.so.0')
xxhash.XXH64.restype = ctypes.c_uint64
xxhash.XXH64.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_uint64]
root_id = ctypes.c_int64(xxhash.XXH64(b'/', 1, 420)).value
for d in range(days):
    at = time.time() - (days - 1 - d) * 86400 - 7200
    size = 5 * 1024**3 + d * 1024**3
    name = 'R_%s_%d.db' % (time.strftime('%Y%m%d%H%M', time.localtime(at)), size)
    con = sqlite3.connect(os.path.join(folder, name))
    con.executescript('CREATE TABLE snapshot (id INTEGER PRIMARY KEY, size INTEGER NOT NULL, dir_flag INTEGER NOT NULL, sub_folder_count INTEGER DEFAULT 0, sub_file_count INTEGER DEFAULT 0, parent_id INTEGER);'
                      'CREATE TABLE snapshot_info (format_version INTEGER NOT NULL, root_path TEXT NOT NULL, saved_for TEXT NOT NULL, scan_finished INTEGER NOT NULL, entry_count INTEGER NOT NULL);')
    con.execute('INSERT INTO snapshot VALUES (?, ?, 1, 0, 0, 0)', (root_id, size))
    con.execute('INSERT INTO snapshot_info VALUES (1, ?, ?, ?, 1)', ('/', '/', int(at) * 1000000000))
    con.commit(); con.close()
`

beforeAll(async () => {
  fixture = await mkdtemp(path.join(tmpdir(), 'ovelle-growth-'))
  mkdirSync(path.join(fixture, 'growing'))
  mkdirSync(path.join(fixture, 'still'))
  writeFileSync(path.join(fixture, 'still', 'same.bin'), Buffer.alloc(2 * MB))
  const folder = snapshotFolder(session.server)
  mkdirSync(folder, { recursive: true })
  const env = { ...process.env, XDG_DATA_HOME: session.server.dataHome }
  // The growing folder gains 1 MB a day for five days.
  for (let day = 0; day < DAYS; day++) {
    writeFileSync(path.join(fixture, 'growing', `day-${day}.bin`), Buffer.alloc(MB))
    const saved = execFileSync(ovelleBinary, ['scan', fixture, '--save'], { env, encoding: 'utf8' })
    const stem = /Saved\s+(\S+)/.exec(saved)![1]
    execFileSync('python3', ['-c', moveBack, folder, stem, String(DAYS - 1 - day)])
  }
  execFileSync('python3', ['-c', diskSeries, folder, String(DAYS)])
  page = await newPage(session.browser)
  await page.goto(session.server.url)
})

afterAll(async () => {
  await rm(fixture, { recursive: true, force: true })
})

it('the home page says when the disk will be full', async () => {
  await page.getByRole('combobox', { name: 'Disk' }).click()
  const root = page.getByRole('option').filter({ hasText: /^\/ free/ })
  await expect.poll(() => root.textContent(), { timeout: 10_000 }).toMatch(/· full in (about \d+ (days|weeks|months)|under a day)/)
  await page.keyboard.press('Escape')
})

it('the details of a growing folder show its weekly growth and the fitted line', async () => {
  await page.getByRole('tab', { name: 'Custom Path' }).click()
  await page.getByPlaceholder('Enter custom path...').fill(fixture)
  await page.getByRole('button', { name: 'Scan' }).click()
  await page.getByRole('button', { name: 'Back to home' }).waitFor()
  await page.getByRole('row', { name: path.basename(fixture), exact: true }).click()
  await page.getByRole('row', { name: 'growing', exact: true }).click()
  const headline = page.getByTestId('growth-headline')
  await expect.poll(() => headline.textContent()).toBe('+7 MB a week over 4 days')
  await page.getByRole('img', { name: 'Sizes with the fitted line' }).waitFor()

  // A folder that did not change reads as steady; one with two snapshots would need one more.
  await page.getByRole('row', { name: 'still', exact: true }).click()
  await expect.poll(() => headline.textContent()).toBe('Steady over 4 days')
})

it('at 1280×800 the growth row leaves the history chart its axes, and Copy and Reveal apart', async () => {
  await page.getByRole('button', { name: 'Open settings' }).click()
  await page.getByRole('switch', { name: 'History Graph' }).click()
  await page.keyboard.press('Escape')
  await page.getByRole('dialog', { name: 'Settings' }).waitFor({ state: 'detached' })
  await page.getByRole('row', { name: 'growing', exact: true }).click()
  await expect.poll(() => page.getByTestId('growth-headline').textContent()).toBe('+7 MB a week over 4 days')

  const chart = page.locator('[aria-label="History"]')
  await chart.getByText('0 B', { exact: true }).waitFor()
  const { height } = page.viewportSize()!
  for (const part of [chart, chart.getByText('0 B', { exact: true })]) {
    const box = (await part.boundingBox())!
    expect(box.y + box.height).toBeLessThanOrEqual(height)
  }
  // Nor cut off by the card around chart and timeline, which would scroll to show it.
  const clipped = await chart.evaluate((element) => {
    const card = element.parentElement!.parentElement!
    return element.getBoundingClientRect().bottom - card.getBoundingClientRect().bottom
  })
  expect(clipped).toBeLessThanOrEqual(0)

  const details = page.getByRole('region', { name: 'Details' })
  const copy = (await details.getByRole('button', { name: 'Copy' }).boundingBox())!
  const reveal = (await details.getByRole('button', { name: 'Reveal' }).boundingBox())!
  expect(copy.x + copy.width).toBeLessThan(reveal.x)
})
