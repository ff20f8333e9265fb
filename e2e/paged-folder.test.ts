// End to end: a folder too large to list whole is scrolled, sorted and searched a page at a time,
// compared with a snapshot too.

import { closeSync, mkdirSync, openSync, ftruncateSync, rmSync, truncateSync } from 'node:fs'
import { mkdtemp, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import path from 'node:path'
import type { Browser, Page } from 'playwright-core'
import { afterAll, beforeAll, expect, it } from 'vitest'
import { launchBrowser, newPage, recordCommands, startServer, type OvelleServer, scanFixtureDisk } from './harness'

const FILES = 6000
let server: OvelleServer
let browser: Browser
let page: Page
let fixture: string
let commands: [string, unknown][]

// Sizes 1..FILES in another order than the names: 7919 is prime to FILES.
const sizeOf = (index: number) => ((index * 7919) % FILES) + 1
const nameOf = (index: number) => `f-${String(index).padStart(5, '0')}.bin`

beforeAll(async () => {
  fixture = await mkdtemp(path.join(tmpdir(), 'ovelle-paged-'))
  mkdirSync(path.join(fixture, 'many'))
  for (let index = 0; index < FILES; index++) {
    const file = openSync(path.join(fixture, 'many', nameOf(index)), 'w')
    ftruncateSync(file, sizeOf(index))
    closeSync(file)
  }
  server = await startServer()
  browser = await launchBrowser()
  page = await newPage(browser)
  commands = recordCommands(page)
  await scanFixtureDisk(page, server.url, fixture)
})

afterAll(async () => {
  await browser?.close()
  await server?.stop()
  await rm(fixture, { recursive: true, force: true })
})

const row = (name: string) => page.getByRole('row', { name, exact: true })
const list = () => page.locator('[role="treegrid"] [role="rowgroup"]')
const firstFileRow = () => page.locator('[role="row"][aria-level="3"]:not([aria-busy])').first().getAttribute('aria-label')

it('opens by pages, scrolls to a late page, and sorts in the backend', async () => {
  await page.locator('[role="row"][aria-level="1"]').click()
  await row('many').click()
  // Largest first: the file of size FILES.
  const largest = Array.from({ length: FILES }, (_, index) => index).find((index) => sizeOf(index) === FILES)!
  await expect.poll(firstFileRow).toBe(nameOf(largest))
  // The folder is never asked for whole.
  const whole = commands.filter(([name, args]) => name === 'query_new_dir_object' && (args as { pathList: string[] }).pathList.includes('many'))
  expect(whole).toEqual([])

  // The bottom of the list is the smallest file, only in the last page.
  await list().evaluate((element) => (element.scrollTop = element.scrollHeight))
  const smallest = Array.from({ length: FILES }, (_, index) => index).find((index) => sizeOf(index) === 1)!
  await row(nameOf(smallest)).waitFor()
  const pages = commands.filter(([name]) => name === 'list_page').map(([, args]) => (args as { offset: number }).offset)
  expect(Math.max(...pages)).toBeGreaterThanOrEqual(5800)

  await list().evaluate((element) => (element.scrollTop = 0))
  await page.getByRole('columnheader').getByRole('button', { name: 'Name' }).click()
  // Another column starts descending.
  await expect.poll(firstFileRow).toBe(nameOf(FILES - 1))
  const sorted = commands.filter(([name]) => name === 'list_page').at(-1)![1] as { sortBy: string; descending: boolean }
  expect(sorted).toMatchObject({ sortBy: 'name', descending: true })
})

it('selects a file found by the search in its page, scrolled into view', async () => {
  const box = page.getByRole('searchbox', { name: 'Search names' })
  await box.fill(nameOf(42))
  await box.press('Enter')
  const results = page.getByRole('region', { name: 'Search results' })
  await results.getByRole('button', { name: new RegExp(nameOf(42).replace('.', '\\.')) }).click()
  await expect.poll(() => row(nameOf(42)).getAttribute('aria-selected')).toBe('true')
  expect(commands.some(([name, args]) => name === 'list_page' && (args as { find?: string }).find === nameOf(42))).toBe(true)
})

it('pages the folder compared with a snapshot, deleted files among its rows, and "Changed only" keeps the changed', async () => {
  const tick = async (name: string, wanted: boolean) => {
    const box = page.getByRole('checkbox', { name })
    if ((await box.getAttribute('aria-checked')) !== String(wanted)) await box.click()
  }
  const scan = async (options: { save: boolean; compare: boolean }) => {
    await page.getByRole('button', { name: 'Back to home' }).click()
    await tick('Save Snapshot', options.save)
    if (options.compare) {
      await page.getByRole('checkbox', { name: /^Select snapshot / }).first().click()
      await tick('Compare Snapshots', true)
    }
    await page.getByRole('button', { name: 'Scan' }).click()
    await page.getByRole('button', { name: 'Back to home' }).waitFor()
  }
  await scan({ save: true, compare: false })
  // One file grown, one deleted, one new; the table is still sorted by name, descending.
  truncateSync(path.join(fixture, 'many', nameOf(0)), FILES + 10)
  rmSync(path.join(fixture, 'many', nameOf(FILES - 1)))
  closeSync(openSync(path.join(fixture, 'many', 'g-new.bin'), 'w'))
  await scan({ save: false, compare: true })
  const asked = commands.length

  await page.locator('[role="row"][aria-level="1"]').click()
  await row('many').click()
  await expect.poll(firstFileRow).toBe('g-new.bin')
  await expect(row(nameOf(FILES - 1)).getByRole('img', { name: 'deleted' }).isVisible()).resolves.toBe(true)
  const since = () => commands.slice(asked)
  expect(since().filter(([name, args]) => name === 'query_new_dir_object' && (args as { pathList: string[] }).pathList.includes('many'))).toEqual([])
  await list().evaluate((element) => (element.scrollTop = element.scrollHeight))
  await row(nameOf(0)).waitFor()

  const fileRows = () =>
    page.locator('[role="row"][aria-level="3"]').evaluateAll((rows) => rows.map((element) => element.getAttribute('aria-label')))
  await page.getByRole('switch', { name: 'Changed only' }).click()
  await expect.poll(fileRows).toEqual(['g-new.bin', nameOf(FILES - 1), nameOf(0)])
  expect(since().filter(([name]) => name === 'list_page').at(-1)![1]).toMatchObject({ changedOnly: true })
  await page.getByRole('switch', { name: 'Changed only' }).click()
  await list().evaluate((element) => (element.scrollTop = 0))
  await row(nameOf(FILES - 2)).waitFor()
  expect(since().filter(([name]) => name === 'list_page').at(-1)![1]).not.toHaveProperty('changedOnly')
})
