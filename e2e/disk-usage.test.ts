// End to end: the explorer's switch between apparent sizes and disk usage, against du.

import { execFileSync } from 'node:child_process'
import { mkdirSync, truncateSync, writeFileSync } from 'node:fs'
import { mkdtemp, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import path from 'node:path'
import type { Browser, Page } from 'playwright-core'
import { afterAll, beforeAll, expect, it } from 'vitest'
import { launchBrowser, newPage, startServer, type OvelleServer, scanFixtureDisk } from './harness'

let server: OvelleServer
let browser: Browser
let page: Page
let fixture: string

/** A byte count as the page writes it (base 1024, two decimals at most). */
function pageSize(bytes: number): string {
  const units = ['B', 'KB', 'MB', 'GB', 'TB']
  let unit = 0
  while (unit < units.length - 1 && 1024 ** (unit + 1) <= bytes) unit++
  const scaled = unit === 0 ? bytes : Math.round((bytes / 1024 ** unit) * 100) / 100
  return `${scaled} ${units[unit]}`
}

/** What `du -s -B1` says of `folder`: the bytes it takes on disk. */
const du = (folder: string) => Number(execFileSync('du', ['-s', '-B1', folder], { encoding: 'utf8' }).split('\t')[0])

beforeAll(async () => {
  fixture = await mkdtemp(path.join(tmpdir(), 'ovelle-usage-'))
  // A sparse disk image of 60 MB that takes no block, beside files that take what they hold.
  mkdirSync(path.join(fixture, 'images'))
  writeFileSync(path.join(fixture, 'images/vm.img'), '')
  truncateSync(path.join(fixture, 'images/vm.img'), 60_000_000)
  mkdirSync(path.join(fixture, 'docs'))
  writeFileSync(path.join(fixture, 'docs/report.pdf'), Buffer.alloc(300_000, 'r'))
  writeFileSync(path.join(fixture, 'docs/note.txt'), 'a short note')
  server = await startServer()
  browser = await launchBrowser()
  page = await newPage(browser)
  await scanFixtureDisk(page, server.url, fixture)
})

afterAll(async () => {
  await browser?.close()
  await server?.stop()
  await rm(fixture, { recursive: true, force: true })
})

async function shot(name: string) {
  if (process.env.OVELLE_SHOTS) await page.screenshot({ path: path.join(process.env.OVELLE_SHOTS, name) })
}

const rootSize = () => page.getByRole('row', { name: path.basename(fixture), exact: true }).getByRole('gridcell').nth(1).textContent()

it("switches the root's size between the apparent size and du's disk usage, and says which is shown", async () => {
  const label = page.getByTestId('size-basis')
  expect(await label.textContent()).toBe('Apparent size')
  // The apparent size is the files' lengths, without the folders' own (which du -b adds).
  expect(await rootSize()).toBe(pageSize(60_000_000 + 300_000 + 'a short note'.length))

  await page.getByRole('switch', { name: 'Show disk usage' }).click()
  await expect.poll(() => label.textContent()).toBe('Disk usage')
  const onDisk = du(fixture)
  expect(onDisk).toBeLessThan(1_000_000)
  await expect.poll(rootSize).toBe(pageSize(onDisk))
  // Open folders follow: the sparse image takes nothing.
  await page.getByRole('row', { name: path.basename(fixture), exact: true }).click()
  const images = page.getByRole('row', { name: 'images', exact: true })
  await images.waitFor()
  expect(await images.getByRole('gridcell').nth(1).textContent()).toBe(pageSize(du(path.join(fixture, 'images'))))
  await shot('disk-usage-on.png')

  await page.getByRole('switch', { name: 'Show disk usage' }).click()
  await expect.poll(() => label.textContent()).toBe('Apparent size')
  await expect.poll(rootSize).toBe(pageSize(60_300_012))
})
