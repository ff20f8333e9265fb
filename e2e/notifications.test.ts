// End to end: failed commands on the bell and in its list.

import { unlinkSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { expect, it } from 'vitest'
import { newPage, snapshotFolder, useSession } from './harness'

const session = useSession()

it('counts two failed commands on the bell, clears the count on opening and lists both, newest first', async () => {
  const stem = 'R_202501051507_100'
  const snapshotFile = path.join(snapshotFolder(session.server), `${stem}.db`)
  writeFileSync(snapshotFile, '')
  const page = await newPage(session.browser)
  await page.goto(session.server.url)
  const bell = page.getByRole('button', { name: /^Toggle notifications/ })
  const unseenCount = (count: number) => bell.getByText(String(count), { exact: true })

  // First failure: the snapshot disappears behind the page's back before it is deleted.
  await page.getByRole('checkbox', { name: `Select snapshot ${stem}` }).waitFor()
  unlinkSync(snapshotFile)
  await page.getByRole('button', { name: 'Open settings' }).click()
  const panel = page.getByRole('dialog', { name: 'Settings' })
  await panel.getByRole('checkbox', { name: `Select snapshot ${stem}` }).click()
  await panel.getByRole('button', { name: 'Delete Selected' }).click()
  const confirmation = page.getByRole('alertdialog', { name: 'Delete Snapshot?' })
  await confirmation.getByRole('button', { name: 'Delete', exact: true }).click()
  await confirmation.waitFor({ state: 'detached' })
  await page.keyboard.press('Escape')
  await panel.waitFor({ state: 'detached' })
  await unseenCount(1).waitFor()

  // Second failure: a folder that does not exist.
  await page.getByRole('tab', { name: 'Custom Path' }).click()
  await page.getByPlaceholder('Enter custom path...').fill(path.join(tmpdir(), 'ovelle-no-such-folder'))
  await page.getByRole('button', { name: 'Scan' }).click()
  await unseenCount(2).waitFor()

  await bell.click()
  await unseenCount(2).waitFor({ state: 'detached' })
  const list = page.getByRole('dialog').filter({ hasText: 'Notifications' })
  const items = await list.getByText(/^Error:/).evaluateAll((headings) =>
    headings.map((heading) => [...heading.parentElement!.children].map((line) => line.textContent)),
  )
  // Each item says when it came and what it was about, beneath its code.
  const when = (subject: string) => expect.stringMatching(new RegExp(`^\\d{1,2}:\\d{2}:\\d{2} [AP]M${subject}$`))
  expect(items).toEqual([
    ['Error: 1', when('Scan of .*'), 'During scan a single root directory for the disk does not exist'],
    ['Error: 3', when(`Deleting snapshot ${stem}`), 'No such file or directory (os error 2)'],
  ])

  await page.keyboard.press('Escape')
  await list.waitFor({ state: 'detached' })
  await expect(bell.textContent()).resolves.toBe('Toggle notifications')
})

it('wraps a long path between folder names, never inside a word', async () => {
  const page = await newPage(session.browser)
  await page.goto(session.server.url)
  // Each name fits a line of the list; together they do not.
  const target = path.join(tmpdir(), 'a-folder-that-was-mistyped', 'with-a-long-name-below', 'and-one-more-level')
  await page.getByRole('tab', { name: 'Custom Path' }).click()
  await page.getByPlaceholder('Enter custom path...').fill(target)
  await page.getByRole('button', { name: 'Scan' }).click()
  const bell = page.getByRole('button', { name: /^Toggle notifications/ })
  await bell.getByText('1', { exact: true }).waitFor()
  await bell.click()
  const about = page.getByRole('dialog').filter({ hasText: 'Notifications' }).locator('[data-about]')
  await expect(about.textContent()).resolves.toBe(`Scan of ${target}`)
  // The character before each line break, found from where each character is drawn.
  const beforeBreaks = await about.evaluate((element) => {
    const drawn: { character: string; top: number }[] = []
    const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT)
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      for (let at = 0; at < node.textContent!.length; at++) {
        const range = document.createRange()
        range.setStart(node, at)
        range.setEnd(node, at + 1)
        drawn.push({ character: node.textContent![at], top: range.getBoundingClientRect().top })
      }
    }
    return drawn.flatMap((entry, at) => (at > 0 && entry.top > drawn[at - 1].top + 1 ? [drawn[at - 1].character] : []))
  })
  expect(beforeBreaks.length).toBeGreaterThan(0)
  for (const character of beforeBreaks) expect(['/', ' ']).toContain(character)
})
