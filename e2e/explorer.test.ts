// End to end: browsing a scanned folder, plain and compared with its snapshot.

import { mkdirSync, rmSync, writeFileSync } from 'node:fs'
import { mkdtemp, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import path from 'node:path'
import type { Browser, Page } from 'playwright-core'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { launchBrowser, newPage, startServer, type OvelleServer } from './harness'

let server: OvelleServer
let browser: Browser
let page: Page
let fixture: string
const queries: unknown[] = []
/** The dates of the last history answer for each path. */
const historyDates = new Map<string, string[]>()

/** Files of the given lengths below root; folders are made on the way. */
function writeFiles(root: string, files: Record<string, number>) {
  for (const [relative, length] of Object.entries(files)) {
    mkdirSync(path.dirname(path.join(root, relative)), { recursive: true })
    writeFileSync(path.join(root, relative), Buffer.alloc(length, 'x'))
  }
}

beforeAll(async () => {
  fixture = await mkdtemp(path.join(tmpdir(), 'ovelle-explorer-'))
  writeFiles(fixture, {
    'music/x.mp3': 20000,
    'gone/g.bin': 7000,
    'docs/a.txt': 3000,
    'docs/b.txt': 1000,
    'docs/sub/c.txt': 500,
    'top.txt': 100,
    'small.txt': 50,
  })
  server = await startServer()
  browser = await launchBrowser()
  page = await newPage(browser)
  // A real disk is far too large to scan here: the disk list offers the fixture folder instead.
  await page.route('**/ipc/retreive_disks', (route) =>
    route.fulfill({ json: { ok: [{ name: `${fixture}/`, desc: 'Fixture disk' }] } }),
  )
  page.on('request', (request) => {
    if (request.url().includes('/ipc/query_new_dir_object')) queries.push(JSON.parse(request.postData() ?? '{}').pathList)
  })
  page.on('response', async (response) => {
    if (!response.url().includes('/ipc/get_path_historical_data')) return
    const { absolutePath } = JSON.parse(response.request().postData() ?? '{}')
    const pairs: [string, number][] = (await response.json()).ok
    historyDates.set(absolutePath, pairs.map(([date]) => date))
  })
  await page.goto(server.url)
})

afterAll(async () => {
  await browser?.close()
  await server?.stop()
  await rm(fixture, { recursive: true, force: true })
})

const row = (name: string) => page.getByRole('row', { name, exact: true })
const rowNames = () =>
  page.locator('[role="row"][aria-level]').evaluateAll((rows) => rows.map((element) => element.getAttribute('aria-label')))
const cells = (name: string) => row(name).getByRole('gridcell').allTextContents()
const tileValue = (label: string) => page.getByRole('group', { name: label, exact: true }).locator('div').last().textContent()
const dateShown = (label: string) => page.getByRole('group', { name: label, exact: true }).locator('span').first().textContent()

async function scanFixture(options: { compareWith?: RegExp }) {
  await page.getByText('Start Snapshot').waitFor()
  if (options.compareWith) {
    await page.getByRole('checkbox', { name: options.compareWith }).click()
    await page.getByText('Compare Snapshots').click()
  }
  await page.getByRole('combobox', { name: 'Disk' }).click()
  await page.getByRole('option', { name: 'Fixture disk' }).click()
  await page.getByRole('button', { name: 'Scan' }).click()
  await page.getByRole('button', { name: 'Back to home' }).waitFor()
}

async function sortBy(title: string) {
  await page.getByRole('button', { name: title, exact: true }).click()
}

describe('the explorer of a scanned folder', () => {
  let rootName: string

  it('shows the scanned root closed, then opens it with one query', async () => {
    await scanFixture({})
    expect(await rowNames()).toHaveLength(1)
    rootName = (await rowNames())[0]!
    await row(rootName).click()
    await row('small.txt').waitFor()
    expect(await rowNames()).toEqual([rootName, 'music', 'gone', 'docs', 'top.txt', 'small.txt'])
    expect(queries).toEqual([[]])
  })

  it('opens a subdirectory with one query, and closes and reopens it with none', async () => {
    await row('docs').click()
    await row('b.txt').waitFor()
    await row('docs').click()
    await row('b.txt').waitFor({ state: 'detached' })
    await row('docs').click()
    await row('b.txt').waitFor()
    expect(await rowNames()).toEqual([rootName, 'music', 'gone', 'docs', 'sub', 'a.txt', 'b.txt', 'top.txt', 'small.txt'])
    expect(queries).toEqual([[], ['docs']])
  })

  it.each([
    ['Name', 'descending', ['music', 'gone', 'docs', 'sub', 'b.txt', 'a.txt', 'top.txt', 'small.txt']],
    ['Name', 'ascending', ['docs', 'sub', 'a.txt', 'b.txt', 'gone', 'music', 'small.txt', 'top.txt']],
    ['Size', 'descending', ['music', 'gone', 'docs', 'sub', 'a.txt', 'b.txt', 'top.txt', 'small.txt']],
    ['Size', 'ascending', ['docs', 'sub', 'b.txt', 'a.txt', 'gone', 'music', 'small.txt', 'top.txt']],
    // Nothing changed without a comparison: the order stays, directories still first.
    ['Change', 'descending', ['docs', 'sub', 'b.txt', 'a.txt', 'gone', 'music', 'small.txt', 'top.txt']],
    ['Change', 'ascending', ['docs', 'sub', 'b.txt', 'a.txt', 'gone', 'music', 'small.txt', 'top.txt']],
  ])('sorts by %s, %s, directories first, with open directories kept open', async (title, direction, order) => {
    await sortBy(title)
    await expect(page.getByRole('columnheader', { name: title, exact: true }).getAttribute('aria-sort')).resolves.toBe(direction)
    expect(await rowNames()).toEqual([rootName, ...order])
    expect(queries).toHaveLength(2)
  })

  it("shows a file's details", async () => {
    await row('a.txt').click()
    await expect(page.getByRole('heading', { name: 'a.txt' }).isVisible()).resolves.toBe(true)
    await expect(page.getByRole('region', { name: 'Details' }).getByText('File', { exact: true }).isVisible()).resolves.toBe(true)
    const values = await Promise.all(['Size', 'Previous Size', 'Size Change', 'Subdirs', 'Prev Subdirs', 'Files'].map(tileValue))
    expect(values).toEqual(['2.93 KB', '-', '-', '0', '-', '0'])
    await expect(dateShown('Created')).resolves.toMatch(/^\d{1,2}\/\d{1,2}\/\d{4}$/)
    const details = page.getByRole('region', { name: 'Details' })
    await expect(details.getByText(path.join(fixture, 'docs', 'a.txt'), { exact: true }).isVisible()).resolves.toBe(true)
    expect(await cells('a.txt')).toEqual(['a.txt', '2.93 KB', '-', '-', ''])
  })

  it('shows the size history of the scanned root once the history graph is switched on', async () => {
    await page.getByText('History graph disabled.').waitFor()
    expect(historyDates.size).toBe(0)
    await page.getByRole('button', { name: 'Open settings' }).click()
    await page.getByRole('switch', { name: 'History Graph' }).click()
    await page.keyboard.press('Escape')
    await page.getByRole('dialog', { name: 'Settings' }).waitFor({ state: 'detached' })

    await row(rootName).click()
    await page.locator('.recharts-area-dot').first().waitFor()
    await expect(page.locator('.recharts-area-dot').count()).resolves.toBe(1)
  })
})

describe('the explorer of a scan compared with the saved snapshot', () => {
  let rootName: string

  it('lists new, deleted and changed entries with their previous sizes', async () => {
    rmSync(path.join(fixture, 'gone'), { recursive: true })
    writeFiles(fixture, { 'new.txt': 4096, 'top.txt': 2148 })
    await page.getByRole('button', { name: 'Back to home' }).click()
    await scanFixture({ compareWith: /^Select snapshot / })

    rootName = (await rowNames())[0]!
    await row(rootName).click()
    await row('gone').waitFor()
    // Back on the page the sort is still by change, ascending.
    expect(await rowNames()).toEqual([rootName, 'music', 'docs', 'gone', 'small.txt', 'top.txt', 'new.txt'])

    expect(await cells('gone')).toEqual(['gone', '0 B', '6.84 KB', '-6.84 KB', ''])
    await expect(row('gone').getByRole('img', { name: 'deleted' }).isVisible()).resolves.toBe(true)
    expect(await cells('new.txt')).toEqual(['new.txt', '4 KB', '0 B', '4 KB', ''])
    await expect(row('new.txt').getByRole('img', { name: 'new' }).isVisible()).resolves.toBe(true)
    await expect(row('new.txt').locator('.bg-row-new').count()).resolves.toBe(1)
    expect(await cells('top.txt')).toEqual(['top.txt', '2.1 KB', '100 B', '2 KB', ''])
    expect(await cells('music')).toEqual(['music', '19.53 KB', '19.53 KB', '0 B', ''])

    await sortBy('Change')
    expect(await rowNames()).toEqual([rootName, 'gone', 'music', 'docs', 'new.txt', 'top.txt', 'small.txt'])
  })

  it('shows a deleted folder as shrunk by its stored size in the details panel', async () => {
    // Below 1,600 px a compared scan opens on its changes; the details are the first tab.
    await expect(page.getByRole('tab', { name: 'Changes' }).getAttribute('aria-selected')).resolves.toBe('true')
    await page.getByRole('tab', { name: 'Details' }).click()
    await row('gone').click()
    const values = await Promise.all(['Size', 'Previous Size', 'Size Change'].map(tileValue))
    expect(values).toEqual(['0 B', '6.84 KB', '-6.84 KB'])
  })

  it('draws a history of two snapshots', async () => {
    await row(rootName).click()
    await page.locator('.recharts-area-dot').nth(1).waitFor()
    await expect(page.locator('.recharts-area-dot').count()).resolves.toBe(2)
    const dates = historyDates.get(`${fixture}/`)!
    expect(dates).toHaveLength(2)
    // Labels for the first and the last sample only: one when both were saved on the same day.
    const monthDay = (date: string) => date.split('-').slice(1).map(Number).join('/')
    const labels = [...new Set(dates)].map(monthDay)
    await expect(page.locator('.recharts-xAxis-tick-labels text').allTextContents()).resolves.toEqual(labels)
  })
})
